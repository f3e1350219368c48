/*
 * Sets up the program-wide state at start-up and then opens the main window. RunStartUpIn builds
 * the column-title tables and sets the version text, the settings, log and language-file paths
 * under the run folder, and the default record types. It then parses the settings file, takes the
 * code page from it, lists every .exe under the folder and installs the Unicode controls before
 * OpenMainWindow. RunStartUp does all of this for the folder that holds the running program, while
 * the screenshot start-up passes a scratch folder.
 */
#include "StartRoutine.h"

#include "MainWindow.h"
#include "core/text/CodePage.h"
#include "core/files/FileIo.h"
#include "core/files/FileSearch.h"
#include "core/settings/IniDocument.h"
#include "core/native/UnicodeControls.h"

#include <windows.h>

std::string gProgramVersion;
WideText gSettingsPath;
WideText gRunningLogPath;
WideText gLanguageFilePath;
std::string gDefaultRecordTypes;
std::vector<std::string> gColumnTitlesEnglish;
std::vector<std::string> gColumnTitlesChinese;
std::vector<WideText> gExeFiles;

void BuildColumnTitleTables()
{
    gColumnTitlesEnglish = {"Note", "MOD Name", "0x", "Num", "info"};
    // 备注, MOD 名称, 序号, 索引, 信息 in GBK.
    gColumnTitlesChinese = {"\xB1\xB8\xD7\xA2", "MOD \xC3\xFB\xB3\xC6", "\xD0\xF2\xBA\xC5", "\xCB\xF7\xD2\xFD",
                            "\xD0\xC5\xCF\xA2"};
}

WideText ProgramRunFolder()
{
    // GetModuleFileNameW returns the full buffer size when the path was cut short, so the buffer
    // doubles (260, 520, 1040 and so on) until n is smaller. A result of 0 means failure and gives
    // an empty folder.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return W(u"");
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Keeps everything before the last backslash; a path without one gives an empty folder.
    auto slash = path.find_last_of(L'\\');
    return WideText::FromWide(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

std::uint32_t ProgramCodePageFromSettings()
{
    std::string text = ReadSetting("System", "CodePage");
    std::uint32_t cp = 0;
    // Reads leading digits only: "1252abc" gives 1252, and an empty or non-numeric value gives 0.
    // Once cp passes 100000, the remaining digits are dropped, so cp stays far below overflow.
    for (char c : text) {
        if (c < '0' || c > '9' || cp > 100000)
            break;
        cp = cp * 10 + std::uint32_t(c - '0');
    }
    // A code page the system cannot convert with would turn every text into nothing.
    if (!IsEightBitCodePage(cp))
        cp = SystemAnsiCodePage();
    return cp;
}

int RunStartUp() { return RunStartUpIn(ProgramRunFolder()); }

int RunStartUpIn(const WideText& runFolder)
{
    BuildColumnTitleTables();
    gProgramVersion = "2.1 - 2016/7/21";
    gSettingsPath = WideConcat(runFolder, W(u"\\Orvane.ini"));
    gRunningLogPath = WideConcat(runFolder, W(u"\\RunningLog.txt"));
    gLanguageFilePath = WideConcat(runFolder, W(u"\\ORV_Languages.ini"));
    gDefaultRecordTypes = "ARMO|CLOT|ARMA|WEAP|AMMO|SLGM|BOOK|MISC|KEYM|INGR|ALCH|SCRL|SPEL|SHOU|WOOP|NPC_|MUSC|MUST|PERK";
    gSettings.Parse(ReadFileBytesWide(gSettingsPath));
    gProgramCodePage = ProgramCodePageFromSettings();
    gUnicodeUi = true;
    // Collects every .exe found below the run folder before the main window opens.
    gExeFiles = FindFilesInTree(runFolder, W(u"*.exe"));
    InstallUnicodeControls({}, false, true, true, true);
    OpenMainWindow();
    return 0;
}
