// The Unicode-control layer: makes the controls of a fixed set of standard classes
// UTF-16 windows for the whole process.
#pragma once
#ifdef _WIN32
#include <string>
#include <vector>

void InstallUnicodeControls(const std::vector<std::string>& extraClasses, bool writeDebugLog = false,
                            bool hookSetWindowLong = true, bool hookCreateWindowEx = true, bool hookDrawText = true);
#endif
