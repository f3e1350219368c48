/*
 * Keeps every asset message in English, simplified and traditional Chinese in one table indexed by
 * AssetText, and builds the shown text by picking the UI language's variant and filling its %1, %2
 * ... slots. A compile-time check ties the table to the enum, so a row out of place stops the
 * build. Placeholders are single digits, so at most nine arguments can be reached.
 */
#include "orvane/assets/AssetTexts.h"

#include "core/text/CodePage.h"
#include "core/text/WideText.h"

#include <iterator>

namespace {

// One row: the enum value it answers and its three variants; rows are looked up by position, and
// the enum value is kept only for the order check below.
struct Texts {
    AssetText text;
    const char16_t* english;
    const char16_t* simplified;
    const char16_t* traditional;
};

// In the order of AssetText.
constexpr Texts kTexts[] = {
    {AssetText::Failed, u"Failed: ", u"失败：", u"失敗："},
    {AssetText::ToolNoAnswer, u"no answer after %1 s; ended", u"%1 秒后仍无响应，已结束", u"%1 秒後仍無回應，已結束"},
    {AssetText::ToolExitCode, u"the program ended with code %1", u"程序结束，退出代码为 %1", u"程式結束，結束代碼為 %1"},
    {AssetText::NoTextureConverter, u"no texture converter: neither texconv.exe nor Tools\\%1 was found",
     u"没有纹理转换器：texconv.exe 和 Tools\\%1 都未找到", u"沒有紋理轉換器：texconv.exe 和 Tools\\%1 都未找到"},
    {AssetText::NoConversionFolder, u"no folder for the converted file in %1", u"无法在 %1 中为转换后的文件建立文件夹",
     u"無法在 %1 中為轉換後的檔案建立資料夾"},
    {AssetText::ConverterWroteNothing, u"the converter wrote nothing", u"转换器没有写出任何内容",
     u"轉換器沒有寫出任何內容"},
    {AssetText::EncoderWroteNothing, u"the encoder wrote nothing", u"编码器没有写出任何内容", u"編碼器沒有寫出任何內容"},
    {AssetText::EncoderWroteNoRiff, u"the encoder wrote no RIFF sound", u"编码器写出的不是 RIFF 声音",
     u"編碼器寫出的不是 RIFF 聲音"},
    {AssetText::NotFoundAnywhere, u"not found: in no loose file and no loaded archive",
     u"未找到：既没有松散文件，也不在已加载的 BSA/BA2 中", u"未找到：既沒有鬆散檔案，也不在已載入的 BSA/BA2 中"},
    {AssetText::NotFound, u"not found", u"未找到", u"未找到"},
    {AssetText::NoLooseFile, u"no loose file", u"没有松散文件", u"沒有鬆散檔案"},
    {AssetText::ArchiveLacksFile, u"%1 is not loaded or does not hold the file", u"%1 未加载或不含该文件",
     u"%1 未載入或不含該檔案"},
    {AssetText::DamagedIn, u"damaged in %1", u"在 %1 中已损坏", u"在 %1 中已損壞"},
    {AssetText::CannotRead, u"cannot read %1", u"无法读取 %1", u"無法讀取 %1"},
    {AssetText::CannotWrite, u"cannot write %1", u"无法写入 %1", u"無法寫入 %1"},
    {AssetText::FileEmptyOrUnreadable, u"the file is empty or could not be read", u"文件为空或无法读取",
     u"檔案為空或無法讀取"},
    {AssetText::TextureUnreadable, u"the texture could not be read", u"无法读取该纹理", u"無法讀取該紋理"},
    {AssetText::ArchiveEntryEmpty, u"its archive entry is empty", u"它在 BSA/BA2 中的条目为空",
     u"它在 BSA/BA2 中的項目為空"},
    {AssetText::NameLeavesFolder, u"the name leaves the folder", u"该名称指向文件夹之外", u"該名稱指向資料夾之外"},
    {AssetText::NameLeavesExportFolder, u"its name leaves the export folder", u"其名称指向导出文件夹之外",
     u"其名稱指向匯出資料夾之外"},
    {AssetText::TextureExtractionOff, u"extracting textures is off ([View] ExportDDS)",
     u"已关闭纹理提取（[View] ExportDDS）", u"已關閉紋理擷取（[View] ExportDDS）"},
    {AssetText::MeshExtractionOff, u"the mesh was not written out (extracting meshes is off: [View] ExportNIF)",
     u"模型未写出（已关闭模型提取：[View] ExportNIF）", u"模型未寫出（已關閉模型擷取：[View] ExportNIF）"},
    {AssetText::ArchiveFileNotFound, u"the archive file was not found", u"未找到该 BSA/BA2 文件",
     u"未找到該 BSA/BA2 檔案"},
    {AssetText::TexturesNotAllWritten, u"Exported: %1\r\n%2 of %3 textures written; not written:",
     u"已导出：%1\r\n已写入 %2 个纹理（共 %3 个）；未写入：", u"已匯出：%1\r\n已寫入 %2 個紋理（共 %3 個）；未寫入："},
    {AssetText::FileNotWritten, u"the file could not be written", u"无法写入该文件", u"無法寫入該檔案"},
    {AssetText::TemporaryWavNotWritten, u"the temporary WAV could not be written", u"无法写入临时 WAV 文件",
     u"無法寫入暫存 WAV 檔案"},
    {AssetText::NoTemporaryFile, u"no temporary file could be made in %1", u"无法在 %1 中建立临时文件",
     u"無法在 %1 中建立暫存檔案"},
    {AssetText::NotPcm16ForMp3, u"the music could not be made 16-bit PCM for the MP3 encoder: ",
     u"无法将音乐转为 MP3 编码器所需的 16 位 PCM：", u"無法將音樂轉為 MP3 編碼器所需的 16 位元 PCM："},
    {AssetText::MusicUnreadable, u"The file cannot be read, or it is empty.", u"无法读取该文件，或文件为空。",
     u"無法讀取該檔案，或檔案為空。"},
    {AssetText::MusicNotSound, u"It is not a sound file (WAV, XWM, MP3 or Ogg Vorbis).",
     u"它不是声音文件（WAV、XWM、MP3 或 Ogg Vorbis）。", u"它不是聲音檔案（WAV、XWM、MP3 或 Ogg Vorbis）。"},
    {AssetText::MusicWmaNotRead, u"WMA music files are not read.", u"不支持读取 WMA 音乐文件。",
     u"不支援讀取 WMA 音樂檔案。"},
    {AssetText::MusicNotVorbis, u"It is an Ogg file, but not Ogg Vorbis sound.", u"它是 Ogg 文件，但不是 Ogg Vorbis 声音。",
     u"它是 Ogg 檔案，但不是 Ogg Vorbis 聲音。"},
    {AssetText::MusicDamaged, u"The file is damaged: its sound cannot be decoded.", u"文件已损坏，无法解码其声音。",
     u"檔案已損壞，無法解碼其聲音。"},
    {AssetText::MusicTooLong, u"It decodes to more sound than can be held (over 1 GiB).",
     u"解码后的声音过大（超过 1 GiB）。", u"解碼後的聲音過大（超過 1 GiB）。"},
    {AssetText::MusicMixedFormats, u"Its parts change the sample rate or the channels.", u"其各部分的采样率或声道数不同。",
     u"其各部分的取樣率或聲道數不同。"},
    {AssetText::MusicNoCodec, u"No codec of the system reads its sound format.", u"系统中没有能读取其声音格式的解码器。",
     u"系統中沒有能讀取其聲音格式的解碼器。"},
    {AssetText::MusicNoEncoder, u"No MP3 encoder (\"MPEG Layer-3\") is installed that can write it.",
     u"系统中没有能写入它的 MP3 编码器（\"MPEG Layer-3\"）。", u"系統中沒有能寫入它的 MP3 編碼器（\"MPEG Layer-3\"）。"},
    {AssetText::MusicDeviceRefuses, u"No sound device of the system plays its sound format.",
     u"系统中没有能播放其声音格式的声音设备。", u"系統中沒有能播放其聲音格式的聲音裝置。"},
};
// True only when each row's enum value equals its index and the row count equals the last
// enumerator plus one; a new last enumerator must take MusicDeviceRefuses's place here, or the
// count no longer matches and the build stops.
constexpr bool InEnumOrder()
{
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        if (std::size_t(kTexts[i].text) != i)
            return false;
    return std::size(kTexts) == std::size_t(AssetText::MusicDeviceRefuses) + 1;
}
static_assert(InEnumOrder());

} // namespace

std::wstring AssetUiText(AssetText text, std::initializer_list<std::wstring_view> arguments)
{
    // Indexing by the enum's value relies on the order the static_assert proves.
    const Texts& t = kTexts[std::size_t(text)];
    // ChooseUiText16 picks one of the three variants; it is turned into a std::wstring once and
    // the loop below works on that copy.
    const std::wstring chosen = WideText(ChooseUiText16(t.english, t.simplified, t.traditional)).WStr();
    std::wstring out;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // n is the zero-based argument index named by the next character: '1' gives 0, '3' gives
        // 2. At the last character there is no next one, so n is set to the argument count, which
        // never passes the test below; a character below '1' makes the unsigned value wrap to a
        // huge number with the same effect.
        const std::size_t n = i + 1 < chosen.size() ? std::size_t(chosen[i + 1] - L'1') : arguments.size();
        // A % is replaced only when its digit names a given argument; otherwise the % and then its
        // digit are copied as they stand. Example: "cannot read %1" with {L"a.dds"} gives "cannot
        // read a.dds", and with no arguments it stays "cannot read %1".
        if (chosen[i] == L'%' && n < arguments.size()) {
            out += *(arguments.begin() + n);
            // Skips the digit just consumed, so it is not copied after the argument.
            ++i;
        } else {
            out += chosen[i];
        }
    }
    return out;
}
