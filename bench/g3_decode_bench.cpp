// Decoding one A4 page at 200 dpi of one-dimensional Group 3 coding (bench/fixtures/
// a4_page_g3.tif, one strip): by the image tools' decoder (G3DecodeOwn) and, when libtiff is
// found at build time, by libtiff's (G3DecodeLibtiff), on the same strip in the same run. Both
// decode into memory; before timing, the two pages are checked to be the same pixels.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "imaging/bitmap_headers.h"
#include "imaging/ccitt_decoder.h"
#include "imaging/tiff_reader.h"
#include "imaging/tiff_state.h"
#include "imaging/tiff_strips.h"
#include "script/file_procedures.h"

#ifdef HAVE_LIBTIFF
#include <tiffio.h>
#endif

namespace {

const std::string kPage = std::string(BENCH_FIXTURES) + "/a4_page_g3.tif";

// The page's strip and size, read by the image tools' own reader.
struct Page {
    int32_t width = 0;
    int32_t height = 0;
    std::string strip;
};

const Page& page() {
    static const Page loaded = [] {
        Page read;
        if (!OpenFile(kPage, kBinaryRead))
            return read;
        const ScopedFile file(FileNum);
        ReadTiffBuffer(file.number(), 0);
        if (!VerifyHeaderOK() || !CalcEntriesOffset(4))
            return read;
        ReadTiffBuffer(file.number(), IfdPosition);
        const auto strips = bEndian(0) ? ImageStrips(file.number()) : std::vector<TiffStrip>{};
        if (strips.size() != 1)
            return read;
        read.width = ImageWidth;
        read.height = ImageLength;
        read.strip = ReadTiffBytes(file.number(), strips[0].offset, strips[0].length);
        return read;
    }();
    return loaded;
}

// The page decoded by the image tools: bitmap rows, bottom row first, 1 = white.
bool decodeOwn(std::string& rows) {
    const Page& p = page();
    Group3Decoder decoder(p.width, p.height);
    const bool ok = decoder.DecodePage(1, [&](size_t) -> std::string_view { return p.strip; });
    rows = decoder.bitmapRows();
    return ok;
}

void G3DecodeOwn(benchmark::State& state) {
    const Page& p = page();
    if (p.strip.empty()) {
        state.SkipWithError("the page could not be read");
        return;
    }
    for (auto _ : state) {
        Group3Decoder decoder(p.width, p.height);
        const bool ok = decoder.DecodePage(1, [&](size_t) -> std::string_view { return p.strip; });
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(decoder.bitmapRows().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.strip.size()));
}
BENCHMARK(G3DecodeOwn)->Unit(benchmark::kMillisecond)->Repetitions(10);

#ifdef HAVE_LIBTIFF
void G3DecodeLibtiff(benchmark::State& state) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(kPage.c_str(), "r");
    if (!tiff || TIFFNumberOfStrips(tiff) != 1) {
        state.SkipWithError("libtiff could not open the page");
        if (tiff)
            TIFFClose(tiff);
        return;
    }
    std::string rows(static_cast<size_t>(TIFFStripSize(tiff)), '\0');
    // The same page as ours: rows top-down, 1 = black, against ours bottom-up, 1 = white.
    std::string own;
    const Page& p = page();
    bool same = decodeOwn(own) && TIFFReadEncodedStrip(tiff, 0, rows.data(), -1) >= 0;
    const auto rowBytes = static_cast<size_t>((p.width + 7) / 8);
    const auto ownRowSize = static_cast<size_t>(monoBitmapRowSize(p.width));
    for (int32_t y = 0; same && y < p.height; ++y) {
        for (size_t x = 0; same && x < rowBytes; ++x) {
            const auto mask = static_cast<uint8_t>(x + 1 < rowBytes || p.width % 8 == 0 ? 0xFF : 0xFF << (8 - p.width % 8));
            const auto theirs = static_cast<uint8_t>(rows[static_cast<size_t>(y) * rowBytes + x]);
            const auto ours = static_cast<uint8_t>(own[static_cast<size_t>(p.height - 1 - y) * ownRowSize + x]);
            same = ((theirs ^ ours ^ 0xFF) & mask) == 0;
        }
    }
    if (!same) {
        state.SkipWithError("the two decoders disagree on the page");
        TIFFClose(tiff);
        return;
    }
    for (auto _ : state) {
        const tmsize_t decoded = TIFFReadEncodedStrip(tiff, 0, rows.data(), -1);
        benchmark::DoNotOptimize(decoded);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.strip.size()));
    TIFFClose(tiff);
}
BENCHMARK(G3DecodeLibtiff)->Unit(benchmark::kMillisecond)->Repetitions(10);
#endif

} // namespace

BENCHMARK_MAIN();
