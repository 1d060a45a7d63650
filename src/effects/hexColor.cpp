#include "effects/hexColor.h"

namespace {

int hexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

}  // namespace

bool parseHexColor(std::string_view text, float& r, float& g, float& b, float& a)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return false;
    int bytes[4] = {0, 0, 0, 255};
    for (size_t index = 0; index < text.size(); index += 2) {
        const int high = hexDigitValue(text[index]);
        const int low = hexDigitValue(text[index + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[index / 2] = high * 16 + low;
    }
    r = static_cast<float>(bytes[0]) / 255.0f;
    g = static_cast<float>(bytes[1]) / 255.0f;
    b = static_cast<float>(bytes[2]) / 255.0f;
    a = static_cast<float>(bytes[3]) / 255.0f;
    return true;
}
