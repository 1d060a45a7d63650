#include "shapes/svgShape.h"

#include "config/logOutput.h"
#include "shaders/fileAccess.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isWordChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// \s of the classic locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isQuote(char c) { return c == '"' || c == '\''; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isCommandLetter(char c)
{
    switch (c) {
    case 'A': case 'a': case 'C': case 'c': case 'H': case 'h': case 'L': case 'l':
    case 'M': case 'm': case 'Q': case 'q': case 'S': case 's': case 'T': case 't':
    case 'V': case 'v': case 'Z': case 'z':
        return true;
    default:
        return false;
    }
}

// Position of the first occurrence of a lower-case ASCII word at or after from, in any letter
// case; npos when there is none.
size_t findWordIgnoringCase(std::string_view text, std::string_view lowerWord, size_t from)
{
    if (lowerWord.size() > text.size())
        return std::string_view::npos;
    const size_t last = text.size() - lowerWord.size();
    for (size_t at = from; at <= last; ++at) {
        if (lowerAscii(text[at]) != lowerWord[0])
            continue;
        size_t k = 1;
        while (k < lowerWord.size() && lowerAscii(text[at + k]) == lowerWord[k])
            ++k;
        if (k == lowerWord.size())
            return at;
    }
    return std::string_view::npos;
}

size_t skipSpaces(std::string_view text, size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// Where \s*=\s*["'] starting at `at` leaves off (just past the quote); npos when it fails.
size_t matchAssignmentQuote(std::string_view text, size_t at)
{
    at = skipSpaces(text, at);
    if (at >= text.size() || text[at] != '=')
        return std::string_view::npos;
    at = skipSpaces(text, at + 1);
    if (at >= text.size() || !isQuote(text[at]))
        return std::string_view::npos;
    return at + 1;
}

size_t lastQuoteIn(std::string_view text)
{
    const size_t last = text.find_last_of("\"'");
    return last;
}

// A double as the nearest float; values beyond the float range become infinities instead of
// an undefined conversion.
float narrowToFloat(double value)
{
    if (value > static_cast<double>(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

float convertNumber(std::string_view token)
{
    char small[64];
    if (token.size() < sizeof(small)) {
        std::memcpy(small, token.data(), token.size());
        small[token.size()] = '\0';
        return narrowToFloat(std::strtod(small, nullptr));
    }
    const std::string copy(token);
    return narrowToFloat(std::strtod(copy.c_str(), nullptr));
}

// The next token at or after pos: sets start and length and returns true, or false at the end.
bool nextToken(std::string_view data, size_t& pos, size_t& start, size_t& length)
{
    while (pos < data.size()) {
        if (isCommandLetter(data[pos])) {
            start = pos;
            length = 1;
            ++pos;
            return true;
        }
        const size_t numberLength = matchPathNumber(data, pos);
        if (numberLength > 0) {
            start = pos;
            length = numberLength;
            pos += numberLength;
            return true;
        }
        ++pos;
    }
    return false;
}

struct PathToken {
    float value = 0.0f;
    // The command letter; 0 for a number.
    char letter = 0;
};

std::vector<PathToken> scanPathTokens(std::string_view data)
{
    std::vector<PathToken> tokens;
    size_t pos = 0, start = 0, length = 0;
    while (nextToken(data, pos, start, length)) {
        PathToken token;
        if (length == 1 && isCommandLetter(data[start]))
            token.letter = data[start];
        else
            token.value = convertNumber(data.substr(start, length));
        tokens.push_back(token);
    }
    return tokens;
}

// Numbers per argument group; 0 for closepath, -1 for commands whose numbers are skipped.
int groupSize(char command)
{
    switch (lowerAscii(command)) {
    case 'm': case 'l': case 't': return 2;
    case 'h': case 'v': return 1;
    case 'c': return 6;
    case 's': case 'q': return 4;
    case 'z': return 0;
    default: return -1;
    }
}

ShapePoint reflect(ShapePoint control, ShapePoint about)
{
    return {2.0f * about.x - control.x, 2.0f * about.y - control.y};
}

struct PathReader {
    std::vector<ShapeContour> contours;
    ShapeContour contour;
    ShapePoint current;
    ShapePoint subpathStart;
    ShapePoint lastCubicControl;
    ShapePoint lastQuadraticControl;
    // Letter of the segment drawn last, for the reflections of S and T.
    char previousSegment = 0;
    // A closepath ended the subpath and no moveto has followed yet.
    bool afterClose = false;

    void emit()
    {
        if (contour.size() > 2)
            contours.push_back(std::move(contour));
        contour.clear();
    }

    // A drawing command after a closepath starts its contour at the subpath start.
    void beginDrawing()
    {
        if (contour.empty() && afterClose)
            contour.push_back(subpathStart);
    }

    void lineTo(ShapePoint p)
    {
        beginDrawing();
        contour.push_back(p);
        current = p;
    }

    void closePath()
    {
        if (!contour.empty())
            contour.push_back(subpathStart);
        emit();
        current = subpathStart;
        afterClose = true;
        previousSegment = 'Z';
    }

    void applyGroup(char command, const PathToken* v, bool firstGroup)
    {
        const bool relative = command >= 'a' && command <= 'z';
        const ShapePoint base = relative ? current : ShapePoint{};
        const auto at = [&](int index) {
            return ShapePoint{base.x + v[index].value, base.y + v[index + 1].value};
        };
        const char previous = lowerAscii(previousSegment);
        switch (lowerAscii(command)) {
        case 'm': {
            const ShapePoint p = at(0);
            if (firstGroup) {
                emit();
                contour.push_back(p);
                subpathStart = p;
                current = p;
                afterClose = false;
            } else {
                lineTo(p);
            }
            break;
        }
        case 'l':
            lineTo(at(0));
            break;
        case 'h':
            lineTo({v[0].value + (relative ? current.x : 0.0f), current.y});
            break;
        case 'v':
            lineTo({current.x, v[0].value + (relative ? current.y : 0.0f)});
            break;
        case 'c':
        case 's': {
            const bool smooth = lowerAscii(command) == 's';
            const ShapePoint c1 = smooth ? (previous == 'c' || previous == 's'
                                                ? reflect(lastCubicControl, current)
                                                : current)
                                         : at(0);
            const ShapePoint c2 = smooth ? at(0) : at(2);
            const ShapePoint end = smooth ? at(2) : at(4);
            beginDrawing();
            flattenCubic(contour, current, c1, c2, end);
            lastCubicControl = c2;
            current = end;
            break;
        }
        case 'q':
        case 't': {
            const bool smooth = lowerAscii(command) == 't';
            const ShapePoint control = smooth ? (previous == 'q' || previous == 't'
                                                     ? reflect(lastQuadraticControl, current)
                                                     : current)
                                              : at(0);
            const ShapePoint end = smooth ? at(0) : at(2);
            beginDrawing();
            flattenQuadratic(contour, current, control, end);
            lastQuadraticControl = control;
            current = end;
            break;
        }
        default:
            break;
        }
        previousSegment = command;
    }
};

// Smallest row r in [0, height] whose scan line r + 0.5 lies at or below v.
int32_t firstRowFrom(double v, int32_t height)
{
    if (!(v > 0.5))
        return 0;
    if (!(v <= static_cast<double>(height) - 0.5))
        return height;
    int32_t row = static_cast<int32_t>(std::ceil(v - 0.5));
    row = std::clamp(row, int32_t{0}, height);
    while (row > 0 && static_cast<double>(row - 1) + 0.5 >= v)
        --row;
    while (row < height && static_cast<double>(row) + 0.5 < v)
        ++row;
    return row;
}

struct FillEdge {
    float xa, ya, xb, yb;
    // Rows [first row, endRow) cross the edge.
    int32_t endRow;
    // Next edge starting in the same row; -1 ends the list.
    int32_t next;
};

// The rows an edge crosses: none for a flat edge or one with a NaN end.
bool edgeRows(ShapePoint a, ShapePoint b, int32_t height, int32_t& first, int32_t& end)
{
    if (std::isnan(a.y) || std::isnan(b.y))
        return false;
    if (std::fabs(static_cast<double>(a.y) - static_cast<double>(b.y)) < 0.0001)
        return false;
    first = firstRowFrom(std::min(a.y, b.y), height);
    end = firstRowFrom(std::max(a.y, b.y), height);
    return first < end;
}

int32_t clampToInt(double value, int32_t low, int32_t high)
{
    if (!(value >= static_cast<double>(low)))
        return low;
    if (value > static_cast<double>(high))
        return high;
    return static_cast<int32_t>(value);
}

int32_t roundHalfAway(double value)
{
    return clampToInt(std::round(value), std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max());
}

bool isFiniteContour(const ShapeContour& contour)
{
    return std::all_of(contour.begin(), contour.end(), [](const ShapePoint& p) {
        return std::isfinite(p.x) && std::isfinite(p.y);
    });
}

}  // namespace

size_t matchPathNumber(std::string_view text, size_t pos)
{
    const size_t n = text.size();
    size_t at = pos;
    if (at < n && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digitsEnd = at;
    while (digitsEnd < n && isDigit(text[digitsEnd]))
        ++digitsEnd;
    size_t end = 0;
    if (digitsEnd + 1 < n && text[digitsEnd] == '.' && isDigit(text[digitsEnd + 1])) {
        end = digitsEnd + 1;
        while (end < n && isDigit(text[end]))
            ++end;
    } else if (digitsEnd > at) {
        end = digitsEnd;
        if (end < n && text[end] == '.')
            ++end;
    } else {
        return 0;
    }
    if (end < n && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < n && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < n && isDigit(text[exponent])) {
            while (exponent < n && isDigit(text[exponent]))
                ++exponent;
            end = exponent;
        }
    }
    return end - pos;
}

std::vector<std::string_view> findPathDataAttributes(std::string_view svgText)
{
    std::vector<std::string_view> values;
    const size_t n = svgText.size();
    const size_t lastQuote = lastQuoteIn(svgText);
    if (lastQuote == std::string_view::npos)
        return values;
    size_t pos = 0;
    while (pos < n) {
        const size_t element = findWordIgnoringCase(svgText, "<path", pos);
        if (element == std::string_view::npos)
            break;
        const size_t afterName = element + 5;
        if (afterName < n && isWordChar(svgText[afterName])) {
            pos = element + 1;
            continue;
        }
        const size_t tagEnd = std::min(svgText.find('>', afterName), n);
        // [^>]* is greedy, so the last d attribute before the tag's '>' that completes the
        // pattern wins; whether one completes depends on the attribute alone, so when none
        // does, no other "<path" before that '>' can match either.
        bool found = false;
        for (size_t d = tagEnd; d-- > afterName;) {
            if (lowerAscii(svgText[d]) != 'd' || isWordChar(svgText[d - 1]))
                continue;
            const size_t valueStart = matchAssignmentQuote(svgText, d + 1);
            if (valueStart == std::string_view::npos || valueStart >= lastQuote ||
                isQuote(svgText[valueStart]))
                continue;
            const size_t valueEnd = svgText.find_first_of("\"'", valueStart);
            values.push_back(svgText.substr(valueStart, valueEnd - valueStart));
            pos = std::min(svgText.find('>', valueEnd + 1), n);
            found = true;
            break;
        }
        if (!found)
            pos = tagEnd;
    }
    return values;
}

std::vector<std::string> tokenizePathData(std::string_view data)
{
    std::vector<std::string> tokens;
    size_t pos = 0, start = 0, length = 0;
    while (nextToken(data, pos, start, length))
        tokens.emplace_back(data.substr(start, length));
    return tokens;
}

std::vector<ShapeContour> parsePathData(std::string_view data)
{
    const std::vector<PathToken> tokens = scanPathTokens(data);
    PathReader reader;
    size_t index = 0;
    while (index < tokens.size()) {
        const char command = tokens[index].letter;
        ++index;
        // Numbers before the first command, and numbers that cannot complete a group of the
        // command before them, are dropped up to the next command.
        if (command == 0)
            continue;
        const int size = groupSize(command);
        if (size == 0) {
            reader.closePath();
            continue;
        }
        if (size < 0) {
            reader.previousSegment = command;
            continue;
        }
        bool firstGroup = true;
        while (index + static_cast<size_t>(size) <= tokens.size()) {
            const PathToken* group = &tokens[index];
            bool complete = true;
            for (int k = 0; k < size; ++k)
                complete = complete && group[k].letter == 0;
            if (!complete)
                break;
            reader.applyGroup(command, group, firstGroup);
            firstGroup = false;
            index += static_cast<size_t>(size);
        }
    }
    reader.emit();
    return std::move(reader.contours);
}

std::optional<ViewBox> readViewBox(std::string_view svgText)
{
    const size_t lastQuote = lastQuoteIn(svgText);
    if (lastQuote == std::string_view::npos)
        return std::nullopt;
    std::string_view value;
    bool found = false;
    for (size_t at = findWordIgnoringCase(svgText, "viewbox", 0); at != std::string_view::npos;
         at = findWordIgnoringCase(svgText, "viewbox", at + 1)) {
        const size_t valueStart = matchAssignmentQuote(svgText, at + 7);
        if (valueStart == std::string_view::npos)
            continue;
        // No closing quote after this point means no later attribute can close either.
        if (valueStart >= lastQuote)
            break;
        if (isQuote(svgText[valueStart]))
            continue;
        const size_t valueEnd = svgText.find_first_of("\"'", valueStart);
        value = svgText.substr(valueStart, valueEnd - valueStart);
        found = true;
        break;
    }
    if (!found)
        return std::nullopt;
    float numbers[4];
    int count = 0;
    for (size_t pos = 0; pos < value.size() && count < 4;) {
        const size_t length = matchPathNumber(value, pos);
        if (length == 0) {
            ++pos;
            continue;
        }
        numbers[count++] = convertNumber(value.substr(pos, length));
        pos += length;
    }
    if (count < 4)
        return std::nullopt;
    return ViewBox{numbers[0], numbers[1], numbers[2], numbers[3]};
}

void flattenCubic(ShapeContour& contour, ShapePoint p0, ShapePoint p1, ShapePoint p2,
                  ShapePoint p3)
{
    for (int i = 1; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24.0f;
        const float u = 1.0f - t;
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        contour.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                           a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

void flattenQuadratic(ShapeContour& contour, ShapePoint p0, ShapePoint p1, ShapePoint p2)
{
    for (int i = 1; i <= 18; ++i) {
        const float t = static_cast<float>(i) / 18.0f;
        const float u = 1.0f - t;
        const float a = u * u, b = 2.0f * u * t, c = t * t;
        contour.push_back({a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y});
    }
}

int64_t countFillCrossings(const std::vector<ShapeContour>& contours, int32_t height)
{
    int64_t total = 0;
    for (const ShapeContour& contour : contours) {
        const size_t n = contour.size();
        for (size_t i = 0; i < n; ++i) {
            int32_t first = 0, end = 0;
            if (edgeRows(contour[i], contour[(i + 1) % n], height, first, end))
                total += end - first;
        }
    }
    return total;
}

void fillContours(const std::vector<ShapeContour>& contours, int32_t width, int32_t height,
                  uint8_t* pixels)
{
    if (width <= 0 || height <= 0 || pixels == nullptr)
        return;
    // Edges are listed under the first row they cross, so each row only looks at the edges
    // that cross it: an active edge list, with every crossing computed from the edge's end
    // points exactly as a scan of all edges would.
    std::vector<FillEdge> edges;
    std::vector<int32_t> firstEdgeOfRow(static_cast<size_t>(height), -1);
    for (const ShapeContour& contour : contours) {
        const size_t n = contour.size();
        for (size_t i = 0; i < n; ++i) {
            const ShapePoint a = contour[i];
            const ShapePoint b = contour[(i + 1) % n];
            int32_t first = 0, end = 0;
            if (!edgeRows(a, b, height, first, end))
                continue;
            edges.push_back({a.x, a.y, b.x, b.y, end, firstEdgeOfRow[static_cast<size_t>(first)]});
            firstEdgeOfRow[static_cast<size_t>(first)] = static_cast<int32_t>(edges.size() - 1);
        }
    }

    std::vector<int32_t> active;
    std::vector<double> crossings;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t e = firstEdgeOfRow[static_cast<size_t>(row)]; e >= 0; e = edges[e].next)
            active.push_back(e);
        if (active.empty())
            continue;
        const double scanY = static_cast<double>(row) + 0.5;
        crossings.clear();
        size_t kept = 0;
        for (const int32_t e : active) {
            const FillEdge& edge = edges[static_cast<size_t>(e)];
            if (edge.endRow <= row)
                continue;
            active[kept++] = e;
            const double xa = edge.xa, ya = edge.ya, xb = edge.xb, yb = edge.yb;
            const double x = xa + (xb - xa) * (scanY - ya) / (yb - ya);
            // An infinite end point gives no usable crossing.
            if (!std::isnan(x))
                crossings.push_back(x);
        }
        active.resize(kept);
        std::sort(crossings.begin(), crossings.end());
        uint8_t* line = pixels + static_cast<size_t>(row) * rowBytes;
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const int32_t xs = clampToInt(std::ceil(crossings[k]), 0, width);
            const int32_t xe = clampToInt(std::floor(crossings[k + 1]), 0, width - 1);
            if (xs <= xe)
                std::memset(line + static_cast<size_t>(xs) * 4, 255,
                            static_cast<size_t>(xe - xs + 1) * 4);
        }
    }
}

RasterSize fitRasterSize(float aspect, int32_t requestedWidth, int32_t requestedHeight)
{
    const auto clampSide = [](int32_t v) { return std::clamp(v, kShapeRasterMin, kShapeRasterMax); };
    int32_t w = clampSide(requestedWidth);
    int32_t h = clampSide(requestedHeight);
    const int32_t fittedHeight = roundHalfAway(static_cast<double>(w) / aspect);
    if (h >= fittedHeight)
        h = std::max(fittedHeight, kShapeRasterMin);
    if (h > requestedHeight) {
        h = clampSide(requestedHeight);
        w = clampSide(requestedWidth);
        const int32_t fittedWidth = roundHalfAway(static_cast<double>(h) * aspect);
        if (w >= fittedWidth)
            w = std::max(fittedWidth, kShapeRasterMin);
    }
    return {w, h};
}

std::vector<ShapeContour> readSvgContours(std::string_view svgText, size_t& leftOut)
{
    std::vector<ShapeContour> contours;
    for (const std::string_view data : findPathDataAttributes(svgText)) {
        for (ShapeContour& contour : parsePathData(data))
            contours.push_back(std::move(contour));
    }
    // A coordinate beyond the float range would turn the bounds, and with them the whole
    // drawing, into infinities; such contours are left out and the rest is drawn.
    const size_t before = contours.size();
    std::erase_if(contours, [](const ShapeContour& c) { return !isFiniteContour(c); });
    leftOut = before - contours.size();
    std::erase_if(contours, [](const ShapeContour& c) { return c.size() < 3; });
    return contours;
}

std::string resolveSvgPath(const std::string& path, const std::string& baseDir)
{
    std::string wanted = path;
    std::replace(wanted.begin(), wanted.end(), '\\', kPathSeparator);
    if (isAbsolutePath(wanted) && fileExists(wanted))
        return wanted;
    for (const std::string& candidate :
         {joinPath(baseDir, wanted), joinPath(joinPath(baseDir, kResourcesDirName), wanted),
          wanted}) {
        if (fileExists(candidate))
            return candidate;
    }
    return {};
}

SvgRaster rasterizeSvgShape(const std::string& svgPath, const std::string& baseDir,
                            int32_t requestedWidth, int32_t requestedHeight)
{
    SvgRaster raster;
    const std::string resolved = resolveSvgPath(svgPath, baseDir);
    if (resolved.empty()) {
        logPrintf("[SHAPETEXT] SVG not found: %s\n", svgPath.c_str());
        return raster;
    }
    const FileRead read = readFileCapped(resolved, kMaxDescriptionFileBytes);
    if (!read.ok()) {
        logPrintf("[SHAPETEXT] Cannot read SVG %s: %s\n", resolved.c_str(),
                  read.problem.c_str());
        return raster;
    }
    // An empty file is reported like any other file without a usable path, as --check does.
    const std::string text = textWithoutCarriageReturns(read.bytes);

    size_t leftOut = 0;
    std::vector<ShapeContour> contours = readSvgContours(text, leftOut);
    if (leftOut > 0) {
        char line[64];
        std::snprintf(line, sizeof line, "[SHAPETEXT] Left out %zu contours", leftOut);
        raster.log = std::string(line) + " with out-of-range coordinates: " + resolved + "\n";
        logText(raster.log);
    }
    if (contours.empty()) {
        logPrintf("[SHAPETEXT] SVG has no supported paths: %s\n", resolved.c_str());
        return raster;
    }

    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    const std::optional<ViewBox> viewBox = readViewBox(text);
    // A view box beyond the float range is unusable; the points' own bounds stand in for it.
    const bool useViewBox = viewBox && std::isfinite(viewBox->minX + viewBox->width) &&
                            std::isfinite(viewBox->minY + viewBox->height);
    if (useViewBox) {
        x0 = viewBox->minX;
        y0 = viewBox->minY;
        x1 = viewBox->minX + viewBox->width;
        y1 = viewBox->minY + viewBox->height;
    } else {
        x0 = y0 = std::numeric_limits<float>::max();
        x1 = y1 = std::numeric_limits<float>::lowest();
        for (const ShapeContour& contour : contours) {
            for (const ShapePoint& p : contour) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
    }
    float bw = x1 - x0;
    float bh = y1 - y0;
    if (!(bw > 0.001f))
        bw = 0.001f;
    if (!(bh > 0.001f))
        bh = 0.001f;
    float aspect = bw / bh;
    if (!(aspect > 0.001f))
        aspect = 0.001f;

    const RasterSize size = fitRasterSize(aspect, requestedWidth, requestedHeight);
    const float margin =
        std::max(static_cast<float>(std::min(size.width, size.height)) * 0.03f, 4.0f);
    const float scale = std::min((static_cast<float>(size.width) - 2.0f * margin) / bw,
                                 (static_cast<float>(size.height) - 2.0f * margin) / bh);
    for (ShapeContour& contour : contours) {
        for (ShapePoint& p : contour) {
            p.x = (p.x - x0) * scale + margin;
            p.y = (p.y - y0) * scale + margin;
        }
    }

    const int64_t crossings = countFillCrossings(contours, size.height);
    if (crossings > kMaxFillCrossings) {
        logPrintf("[SHAPETEXT] SVG too complex to fill (%lld edge crossings): %s\n",
                  static_cast<long long>(crossings), resolved.c_str());
        return raster;
    }
    raster.width = size.width;
    raster.height = size.height;
    raster.pixels.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4,
                         0);
    fillContours(contours, size.width, size.height, raster.pixels.data());
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, " (%dx%d, %d contours)\n", size.width, size.height,
                  static_cast<int>(contours.size()));
    const std::string rasterized = "[SHAPETEXT] Rasterized " + resolved + sizes;
    logText(rasterized);
    raster.log += rasterized;
    raster.ok = true;
    return raster;
}
