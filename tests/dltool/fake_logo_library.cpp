#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// Stands in for the maker's logo library in tests. The logo file's content says what it does:
// "fail" answers 7 without a bitmap, "no bitmap" answers 0 without one, anything else writes a
// small bitmap and answers 0.
extern "C" int32_t MakeBmpFromLgo(const char* lgoFile, const char* bmpFile) {
    std::ifstream in(lgoFile, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content == "fail")
        return 7;
    if (content != "no bitmap")
        std::ofstream(bmpFile, std::ios::binary) << "BM";
    return 0;
}
