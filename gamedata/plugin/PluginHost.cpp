/*
 * Keeps the process-wide default reader host and passes the base host's file and message-box calls
 * to the per-platform free functions. DefaultPluginReaderHost hands back the installed host while
 * one is set, else a plain host made on first use. FormatWalkProgress builds the status text of a
 * range walk.
 */
#include "PluginHost.h"

namespace {

PluginReaderHost* gDefaultHost = nullptr;

} // namespace

void SetDefaultPluginReaderHost(PluginReaderHost* host)
{
    gDefaultHost = host;
}

PluginReaderHost& DefaultPluginReaderHost()
{
    // Made on the first call and kept for the rest of the run, so a reader can always get a host
    // even after SetDefaultPluginReaderHost(nullptr).
    static PluginReaderHost platform;
    return gDefaultHost ? *gDefaultHost : platform;
}

std::string FormatWalkProgress(const WalkProgress& p)
{
    // The first figure is the absolute position: rangeStart 101, q 5, fileLength 1000, label
    // "NPC_", rangeLength 50, count 3 give "106/1000[NPC_ = 5/50][3]". The colour is not part of
    // the text.
    return std::to_string(p.rangeStart + p.q) + "/" + std::to_string(p.fileLength) + "[" + std::string(p.label) +
           " = " + std::to_string(p.q) + "/" + std::to_string(p.rangeLength) + "][" + std::to_string(p.count) + "]";
}

FileStamp PluginReaderHost::StatFile(const std::string& path)
{
    return StatPluginFile(path);
}

bool PluginReaderHost::ReadWholeFile(const std::string& path, ByteBuffer& into)
{
    return ReadPluginFile(path, into);
}

bool PluginReaderHost::AskUnknownSignature(const std::string& gbkText)
{
    return AskYesNoGbk(gbkText);
}

void PluginReaderHost::ShowHeaderProblem(const std::string& gbkText)
{
    ShowOkGbk(gbkText);
}
