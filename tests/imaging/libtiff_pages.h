#pragma once
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/imaging/fax_pages.h"
#include "tests/imaging/test_bytes.h"

// Pages written by libtiff, so that the image tools read what another writer codes rather than
// what their own tests code by hand. Every file is big-endian ("MM"), the one byte order the tools
// read.
namespace imagingtest {

namespace detail {

// Opens `path` for writing big-endian with the tags every page here has.
inline TIFF* openPage(const std::string& path, uint32_t width, uint32_t height, uint16_t samples,
                      uint16_t bits, uint16_t compression, uint16_t photometric, uint32_t rowsPerStrip) {
    TIFF* tiff = TIFFOpen(path.c_str(), "wb");
    if (!tiff)
        return nullptr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    return tiff;
}

// Writes `rows` (each of TIFFScanlineSize bytes) and closes the file; true when all went.
inline bool writeRowsAndClose(TIFF* tiff, const std::vector<std::string>& rows) {
    bool written = tiff != nullptr;
    for (uint32_t y = 0; written && y < rows.size(); ++y)
        written = TIFFWriteScanline(tiff, const_cast<char*>(rows[y].data()), y, 0) == 1;
    if (tiff)
        TIFFClose(tiff);
    return written;
}

} // namespace detail

// The bytes of `page` as libtiff writes it with one-dimensional Group 3 coding (a 0 pixel is
// white), `rowsPerStrip` rows to a strip; "" when libtiff failed.
inline std::string group3Tiff(const std::string& path, const Page& page, uint32_t rowsPerStrip) {
    TIFF* tiff = detail::openPage(path, static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.rows.size()),
                                  1, 1, COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, rowsPerStrip);
    if (tiff)
        TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, uint32_t{0});
    std::vector<std::string> rows;
    for (const std::vector<bool>& pixels : page.rows) {
        std::string row(static_cast<size_t>(page.width + 7) / 8, '\0');
        for (size_t x = 0; x < pixels.size(); ++x)
            if (pixels[x])
                row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        rows.push_back(row);
    }
    return detail::writeRowsAndClose(tiff, rows) ? readFile(path) : std::string();
}

// The bytes of an uncompressed image of `samples` samples of `bits` bits per pixel, every
// sample 0, as libtiff writes it in one strip; "" when libtiff failed.
inline std::string uncompressedTiff(const std::string& path, uint32_t width, uint32_t height, uint16_t samples,
                                    uint16_t bits, uint16_t photometric) {
    TIFF* tiff = detail::openPage(path, width, height, samples, bits, COMPRESSION_NONE, photometric, height);
    const std::vector<std::string> rows(height, std::string(static_cast<size_t>(width * samples * bits + 7) / 8, '\0'));
    return detail::writeRowsAndClose(tiff, rows) ? readFile(path) : std::string();
}

} // namespace imagingtest
