#include "config/SkinData.h"
#include "skin/ComponentStream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace tarn {
namespace {

using skin::TComponent;
using skin::TProperty;
using skin::TValue;
using skin::TValueType;

// Picture-like bytes: runs of a colour broken by noise, so they deflate about as well as the
// bitmaps of a real skin.
std::string PictureBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed;
    char colour = 0;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        if ((state >> 24) < 96)
            colour = static_cast<char>(state >> 16);
        byte = (state >> 28) == 0 ? static_cast<char>(state >> 8) : colour;
    }
    return bytes;
}

// A skin of buttons, each with four state pictures, whose stored form is about 5 MiB.
const TComponent& LargeSkin() {
    static const TComponent root = [] {
        TComponent form;
        form.ClassName = "TSkinForm";
        form.Name = "MainForm";
        for (int i = 0; i < 160; ++i) {
            TComponent button;
            button.ClassName = "TSkinButton";
            button.Name = "Button" + std::to_string(i);
            TValue left;
            left.Type = TValueType::vaInt16;
            left.Integer = i * 3;
            button.Properties.push_back({"Left", left});
            for (const char* state : {"Normal", "Hover", "Down", "Disabled"}) {
                TValue picture;
                picture.Type = TValueType::vaBinary;
                picture.Bytes = PictureBytes(16 * 1024, static_cast<uint32_t>(i * 4 + state[0]));
                button.Properties.push_back({std::string("Picture") + state + ".Data", picture});
            }
            form.Children.push_back(std::move(button));
        }
        return form;
    }();
    return root;
}

const std::string& StoredSkin() {
    static const std::string stored = EncodeSkinData(skin::WriteComponentStream(LargeSkin()));
    return stored;
}

void DecodeAndReadSkin(benchmark::State& state) {
    const std::string& stored = StoredSkin();
    for (auto _ : state) {
        std::optional<std::string> stream = DecodeSkinData(stored);
        benchmark::DoNotOptimize(skin::ReadComponentStream(*stream).Complete);
    }
}
// Deciphering runs on a second thread beside inflating, so the time is the wall clock's.
BENCHMARK(DecodeAndReadSkin)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: zlib inflating the same compressed bytes into a buffer of the right size.
void ZlibInflateOnly(benchmark::State& state) {
    const std::string streamBytes = skin::WriteComponentStream(LargeSkin());
    uLongf size = compressBound(static_cast<uLong>(streamBytes.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
              reinterpret_cast<const Bytef*>(streamBytes.data()),
              static_cast<uLong>(streamBytes.size()), Z_BEST_COMPRESSION);
    compressed.resize(size);
    std::string out(streamBytes.size(), '\0');
    for (auto _ : state) {
        uLongf outSize = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                                            reinterpret_cast<const Bytef*>(compressed.data()),
                                            static_cast<uLong>(compressed.size())));
    }
}
BENCHMARK(ZlibInflateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tarn
