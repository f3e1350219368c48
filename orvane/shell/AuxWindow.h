// What the auxiliary windows (settings, find, loaded archives, number entry, update notice,
// sponsors) share: their control ids, the outside addresses, the modal loop, placement,
// controls in the UI font.
#pragma once
#ifdef _WIN32
#include "core/files/OutsideAddresses.h"
#include "core/text/WideText.h"

#include <windows.h>

#include <string>
#include <string_view>

// Window classes: the form names.
inline constexpr wchar_t kSettingsWindowClass[] = L"ORV_SETTINGS";
inline constexpr wchar_t kFindWindowClass[] = L"ORV_FIND";
inline constexpr wchar_t kLoadedArchivesWindowClass[] = L"ORV_BSA";
inline constexpr wchar_t kNumberEntryWindowClass[] = L"ORV_ENTER";
inline constexpr wchar_t kUpdateNoticeWindowClass[] = L"ORV_VERSION";
inline constexpr wchar_t kSponsorsWindowClass[] = L"Thank sponsors and friends.";

// Control ids of the auxiliary windows (the tests find the controls by them).
enum AuxControlId : int {
    // Find window.
    kFindTextId = 2001,
    kFindFormIdBox,
    kFindEditorIdBox,
    kFindNameBox,
    kFindEnglishBox,
    kFindExactBox,
    kFindGenerateBox,
    kFindSearchAllBox,
    kFindStatusId,
    kFindUpButtonId,
    kFindDownButtonId,
    kFindTextLabelId,
    kFindRangeLabelId,
    kFindWorkLabelId,
    // Number entry window.
    kNumberLabelId = 2101,
    kNumberTextId,
    kNumberOkId,
    kNumberCancelId,
    // Loaded-archives window.
    kArchiveTabsId = 2201,
    kArchiveListId,
    kArchiveMenuLoadId,
    kArchiveMenuViewerId,
    // Update notice window.
    kUpdateTextId = 2301,
    kUpdateAccessId,
    kUpdateCopyId,
    kUpdateCloseId,
    // Sponsors window (the toolbar and the box keep the ids their handlers test for).
    kSponsorToolbarId = 10001,
    kSponsorBoxId = 10201,
    kSponsorPictureId = 2401,
    // Settings window: groups, labels, boxes, buttons, switches, lists.
    kSettingsGameGroupId = 2501,
    kSettingsGlobalGroupId,
    kSettingsArchiveGroupId,
    kSettingsGameFolderLabelId,
    kSettingsPluginsFolderLabelId,
    kSettingsMyGamesFolderLabelId,
    kSettingsCodePageLabelId,
    kSettingsCodePageLinkId,
    kSettingsNifLabelId,
    kSettingsDdsLabelId,
    kSettingsGenderLabelId,
    kSettingsBatchLabelId,
    kSettingsTxtLabelId,
    kSettingsFontLabelId,
    kSettingsVolumeLabelId,
    kSettingsGameFolderBoxId,
    kSettingsPluginsFolderBoxId,
    kSettingsMyGamesFolderBoxId,
    kSettingsNifBoxId,
    kSettingsDdsBoxId,
    kSettingsBatchBoxId,
    kSettingsPreloadBoxId,
    kSettingsGameFolderBrowseId,
    kSettingsPluginsFolderBrowseId,
    kSettingsMyGamesFolderBrowseId,
    kSettingsGameFolderDefaultId,
    kSettingsPluginsFolderDefaultId,
    kSettingsMyGamesFolderDefaultId,
    kSettingsNifSelectId,
    kSettingsDdsSelectId,
    kSettingsNifClearId,
    kSettingsDdsClearId,
    kSettingsSetFontId,
    kSettingsSavePreloadId,
    kSettingsDefaultPreloadId,
    kSettingsViewArchivesId,
    kSettingsMaleId,
    kSettingsFemaleId,
    kSettingsSearchFirstId,
    kSettingsSearchAllId,
    kSettingsPlayerBoxId,
    kSettingsUpdateOnExitBoxId,
    kSettingsSingleThreadBoxId,
    kSettingsExportNifBoxId,
    kSettingsExportDdsBoxId,
    kSettingsModArchivesBoxId,
    kSettingsMasterArchivesBoxId,
    kSettingsNoPreloadBoxId,
    kSettingsCodePageListId,
    kSettingsFontListId,
    kSettingsDeviceListId,
    kSettingsVolumeSliderId,
};

// Opens an address or file with the shell's default verb, without waiting and without an
// owner; a failure is not reported.
void OpenWithShell(std::string_view target);

// Starts program with the whole command line, in a normal window, without waiting; true when
// started. The tests put a recorder in its place.
extern bool (*gStartDetachedProcess)(const std::wstring& program, const std::wstring& commandLine);

// Runs a modal loop for window: the owner is disabled until the window goes, and then takes
// the front back (MakeModalOver). A WM_QUIT met meanwhile ends the loop, enables the owner
// and is posted again for the outer loop. Returns at once when the window is not there.
void RunModalWindow(HWND window, HWND owner);
// The modal auxiliary window now open (the innermost one), or null.
[[nodiscard]] HWND CurrentModalWindow();
// Closes every modal auxiliary window, innermost first (the main window is closing).
void CloseModalWindows();
// True while CloseModalWindows runs: close handlers then skip what only matters for a
// program that goes on (a reload of the plug-in list).
[[nodiscard]] bool ClosingForShutdown();

// Registers the class once (true when it exists).
bool RegisterAuxWindowClass(const wchar_t* className, WNDPROC proc);
// Centres window on other (its outer rectangle), or on the mouse cursor; either way it stays
// inside the work area of its monitor.
void CentreOnWindow(HWND window, HWND other);
void CentreOnCursor(HWND window);

// A child control with the default control font.
HWND AddControl(HWND parent, const wchar_t* className, const WideText& text, DWORD style, int x, int y, int width,
                int height, int id, DWORD exStyle = 0);
// gUiFont as the system describes a font (size in points for the screen, any character set);
// every font object made from gUiFont starts from it.
[[nodiscard]] LOGFONTW UiLogFont();
// The UI font (gUiFont) as a font object, made again when gUiFont changed; null when its
// face name is empty.
[[nodiscard]] HFONT UiFontHandle();
// Gives every listed child the UI font (nothing when its face name is empty).
void ApplyUiFont(HWND parent, std::initializer_list<int> ids);

// A control's text as UTF-16, cut at its first NUL.
[[nodiscard]] std::u16string ControlText16(HWND control);
#endif
