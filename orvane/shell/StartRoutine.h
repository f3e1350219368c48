// Orvane's start: the program-wide values the start routine prepares before the main
// window opens.
#pragma once

#include "core/text/WideText.h"

#include <string>
#include <vector>

extern std::string gProgramVersion;
// Paths are kept as UTF-16 so a program folder with any characters works.
extern WideText gSettingsPath;
extern WideText gRunningLogPath;
extern WideText gLanguageFilePath;
extern std::string gDefaultRecordTypes;
extern std::vector<std::string> gColumnTitlesEnglish;
extern std::vector<std::string> gColumnTitlesChinese;  // code page 936
extern std::vector<WideText> gExeFiles;

void BuildColumnTitleTables();

// The folder that holds the program file, without a trailing "\".
[[nodiscard]] WideText ProgramRunFolder();

// [System] CodePage as a decimal number; 0, empty, non-numeric or a code page the system
// does not know gives the system ANSI code page.
[[nodiscard]] std::uint32_t ProgramCodePageFromSettings();

// Runs the start routine for the program's own folder; returns 0.
int RunStartUp();
// The same for a given run folder (the tests use a scratch folder).
int RunStartUpIn(const WideText& runFolder);
