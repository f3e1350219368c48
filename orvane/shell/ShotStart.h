// Start-up shared by the screenshot helpers: Orvane's window over a scratch folder that holds
// the settings file the shot needs.
#pragma once

#include "core/native/ProcessSupport.h"
#include "core/ui/UiResources.h"
#include "orvane/shell/MainForm.h"
#include "orvane/shell/StartRoutine.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace shot {

// "[System] CodePage=<page>" and the options every shot takes: the advanced view.
inline std::string SettingsHead(const std::wstring& codePage)
{
    return "[System]\r\nCodePage=" + std::string(codePage.begin(), codePage.end()) + "\r\n[Options]\r\nEasyMode=0\r\n";
}

// Writes Orvane.ini as given (binary: a text stream would write each "\r\n" as "\r\r\n"), lets
// `install` install the layers the shot needs and runs the start routine in the scratch folder;
// false when no main window came up.
template <class Install>
bool StartOrvane(const std::filesystem::path& scratch, const std::string& settings, Install install)
{
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "Orvane.ini", std::ios::binary) << settings;
    InitProcessSupport();
    InitUiResources();
    install();
    RunStartUpIn(WideText::FromWide(scratch.wstring()));
    return gMainWindowHandle != nullptr;
}

} // namespace shot
