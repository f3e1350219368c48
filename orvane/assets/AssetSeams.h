// The asset browser's members of the seam table; Orvane.exe installs them last, after the
// browser's and the code generator's.
#pragma once
#ifdef _WIN32
void InstallAssetSeams();
#endif
