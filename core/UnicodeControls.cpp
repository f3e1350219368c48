#include "UnicodeControls.h"

// Every window of this build is created with the W functions, so there is nothing to patch
// yet; the hooks arrive with the API hook class.
void InstallUnicodeControls(const std::vector<std::string>&, bool, bool, bool, bool) {}
