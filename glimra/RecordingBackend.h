// A backend for the host tests: records each submission and binding, loads textures by a
// table of paths, encodes by a table of formats.
#pragma once

#include "Graphics2DBackend.h"

#include <map>
#include <string>
#include <vector>

// Implements each backend call by recording it or by returning a canned result from the shared
// Record, so tests can script success and failure with no graphics device.
class RecordingBackend : public Graphics2DBackend {
public:
    // One Submit call; the vertex bytes are copied so the test can read them after the caller's
    // buffer is gone.
    struct Submission {
        Graphics2DPrimitive type;
        std::vector<std::uint8_t> vertices;
        std::uint32_t stride, fvf, count;
    };
    struct Size {
        int width, height;
    };
    // What the test reads back; shared so it outlives the device that owns the backend.
    struct Record {
        std::vector<Submission> submissions;
        std::vector<const Graphics2DTexture*> bindings;
        std::vector<std::string> calls;
        std::map<std::u16string, Size> files;  // paths that load, and their size
        std::map<int, std::vector<std::uint8_t>> encodings;  // formats that encode, and their bytes
        // The result every EndSceneAndPresent call returns.
        Graphics2DPresent presentResult = Graphics2DPresent::kShown;
        Graphics2DCooperation cooperation = Graphics2DCooperation::kReady;
        // The result every Reset call returns.
        bool resetWorks = true;
        std::vector<std::u16string> texts;  // each text drawn
    };

    explicit RecordingBackend(Record& record) : r_(record) {}

    void BeginScene() override { r_.calls.push_back("begin"); }
    void Clear(std::uint32_t) override { r_.calls.push_back("clear"); }
    Graphics2DPresent EndSceneAndPresent() override
    {
        r_.calls.push_back("present");
        return r_.presentResult;
    }
    void Submit(Graphics2DPrimitive type, std::span<const std::uint8_t> vertices, std::uint32_t stride,
                std::uint32_t fvf, std::uint32_t count) override
    {
        r_.submissions.push_back({type, {vertices.begin(), vertices.end()}, stride, fvf, count});
    }
    void BindTexture(const Graphics2DTexture* texture) override
    {
        r_.bindings.push_back(texture);
        // Kept so that EncodeBoundTexture fails after a null binding, just as when nothing was
        // ever bound.
        bound_ = texture;
    }
    Graphics2DTextureLoad LoadTexture(const WideText& path) override
    {
        Graphics2DTextureLoad load;
        // Keys are the path's 16-bit text, so a path matches only with identical spelling and
        // case.
        auto it = r_.files.find(path.Str());
        if (it == r_.files.end()) {
            load.reason = "not in the table";
            return load;
        }
        // A new, empty texture object for each load, so each load yields a distinct pointer that
        // bindings can be compared against.
        load.texture = std::make_unique<Graphics2DTexture>();
        load.width = it->second.width;
        load.height = it->second.height;
        return load;
    }
    Graphics2DEncodedImage EncodeBoundTexture(int format) override
    {
        Graphics2DEncodedImage image;
        auto it = r_.encodings.find(format);
        if (!bound_ || it == r_.encodings.end()) {
            image.reason = "cannot encode";
            return image;
        }
        image.ok = true;
        // The table's bytes are copied for each call.
        image.bytes = it->second;
        return image;
    }
    Graphics2DCooperation TestCooperativeLevel() override { return r_.cooperation; }
    bool Reset(const Graphics2DPresentation&) override
    {
        r_.calls.push_back("reset");
        return r_.resetWorks;
    }
    void SetCamera(float, float, float) override { r_.calls.push_back("camera"); }
    void DrawCentredText(const WideText& text, std::uint32_t) override { r_.texts.push_back(text.Str()); }

private:
    // Refers to the test's Record, which must outlive this backend.
    Record& r_;
    const Graphics2DTexture* bound_ = nullptr;
};
