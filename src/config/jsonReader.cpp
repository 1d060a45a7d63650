#include "config/jsonReader.h"

#include "config/logOutput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

struct JsonCursor {
    const char* at;
};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skipSpace(JsonCursor& cursor)
{
    while (isJsonSpace(*cursor.at)) ++cursor.at;
}

std::string readString(JsonCursor& cursor)
{
    std::string out;
    if (*cursor.at != '"') return out;
    ++cursor.at;
    while (*cursor.at != '\0' && *cursor.at != '"') {
        const char c = *cursor.at++;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        const char escape = *cursor.at;
        if (escape == '\0') break;
        ++cursor.at;
        switch (escape) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u':
            // No Unicode decoding: the code point stands as one '?' and its digits are dropped.
            out.push_back('?');
            for (int i = 0; i < 4 && *cursor.at != '\0'; ++i) ++cursor.at;
            break;
        default: out.push_back(escape); break;
        }
    }
    if (*cursor.at == '"') ++cursor.at;
    return out;
}

JsonValue readValue(JsonCursor& cursor, int depth);

JsonValue readArray(JsonCursor& cursor, int depth)
{
    JsonValue node;
    node.kind = JsonKind::Array;
    ++cursor.at;
    skipSpace(cursor);
    if (*cursor.at == ']') {
        ++cursor.at;
        return node;
    }
    while (*cursor.at != '\0') {
        skipSpace(cursor);
        node.items.push_back(readValue(cursor, depth));
        skipSpace(cursor);
        if (*cursor.at == ',') {
            ++cursor.at;
            if (*cursor.at == '\0') break;
            continue;
        }
        if (*cursor.at == ']') ++cursor.at;
        break;
    }
    return node;
}

JsonValue readObject(JsonCursor& cursor, int depth)
{
    JsonValue node;
    node.kind = JsonKind::Object;
    ++cursor.at;
    skipSpace(cursor);
    if (*cursor.at == '}') {
        ++cursor.at;
        return node;
    }
    while (*cursor.at != '\0') {
        skipSpace(cursor);
        JsonMember member;
        member.key = readString(cursor);
        skipSpace(cursor);
        if (*cursor.at == ':') ++cursor.at;
        skipSpace(cursor);
        member.value = readValue(cursor, depth);
        node.members.push_back(std::move(member));
        skipSpace(cursor);
        if (*cursor.at != ',') break;
        ++cursor.at;
    }
    if (*cursor.at == '}') ++cursor.at;
    return node;
}

JsonValue readValue(JsonCursor& cursor, int depth)
{
    skipSpace(cursor);
    JsonValue node;
    const char c = *cursor.at;
    if (c == '{' || c == '[') {
        // Too deep: read nothing here, so every enclosing reader stops at this byte.
        if (depth >= kJsonMaxDepth) return node;
        return c == '{' ? readObject(cursor, depth + 1) : readArray(cursor, depth + 1);
    }
    if (c == '"') {
        node.kind = JsonKind::String;
        node.text = readString(cursor);
        return node;
    }
    if (std::strncmp(cursor.at, "true", 4) == 0) {
        node.kind = JsonKind::Bool;
        node.boolean = true;
        cursor.at += 4;
        return node;
    }
    if (std::strncmp(cursor.at, "false", 5) == 0) {
        node.kind = JsonKind::Bool;
        cursor.at += 5;
        return node;
    }
    if (std::strncmp(cursor.at, "null", 4) == 0) {
        cursor.at += 4;
        return node;
    }
    // Everything else is whatever strtod accepts (hex, inf, nan, a leading plus), else 0.
    node.kind = JsonKind::Number;
    char* end = nullptr;
    const double value = std::strtod(cursor.at, &end);
    if (end != nullptr && end > cursor.at) {
        node.number = value;
        cursor.at = end;
    }
    return node;
}

} // namespace

JsonValue parseJson(const char* text)
{
    if (text == nullptr) return JsonValue{};
    JsonCursor cursor{text};
    return readValue(cursor, 0);
}

const JsonValue& jsonNull()
{
    static const JsonValue null;
    return null;
}

const JsonValue& jsonGet(const JsonValue& node, const std::string& key)
{
    if (node.kind != JsonKind::Object) return jsonNull();
    for (const JsonMember& member : node.members) {
        if (member.key == key) return member.value;
    }
    return jsonNull();
}

bool jsonHas(const JsonValue& node, const std::string& key)
{
    if (node.kind != JsonKind::Object) return false;
    for (const JsonMember& member : node.members) {
        if (member.key == key) return true;
    }
    return false;
}

const JsonValue& jsonAt(const JsonValue& node, int32_t index)
{
    if (node.kind != JsonKind::Array || index < 0 ||
        static_cast<size_t>(index) >= node.items.size())
        return jsonNull();
    return node.items[static_cast<size_t>(index)];
}

std::string jsonStringOr(const JsonValue& node, const std::string& fallback)
{
    return node.kind == JsonKind::String ? node.text : fallback;
}

bool jsonIsFiniteFloat(const JsonValue& node)
{
    // The comparison is false for NaN too; narrowing a double beyond the float range
    // would be undefined, so it is never attempted.
    return node.kind == JsonKind::Number &&
           std::fabs(node.number) <= static_cast<double>(std::numeric_limits<float>::max());
}

float jsonNumberOr(const JsonValue& node, float fallback)
{
    return jsonIsFiniteFloat(node) ? static_cast<float>(node.number) : fallback;
}

bool jsonBoolOr(const JsonValue& node, bool fallback)
{
    return node.kind == JsonKind::Bool ? node.boolean : fallback;
}

int32_t jsonIntOr(const JsonValue& node, int32_t fallback)
{
    if (node.kind != JsonKind::Number || std::isnan(node.number)) return fallback;
    const double truncated = std::trunc(node.number);
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(truncated);
}

namespace {

void reportIgnored(const std::string& key, double number, const char* why, double fallback)
{
    logPrintf("[CONFIG] %s = %g %s; using %g\n", key.c_str(), number, why, fallback);
}

// One step of the way from the root to a node: a member key, or an array index.
struct PathStep {
    const std::string* key = nullptr;
    size_t index = 0;
};

// The path is only spelled out for a number that is dropped: most shows drop none, and a
// large show should not pay a string per node for the walk.
std::string spellPath(const std::string& rootName, const std::vector<PathStep>& path)
{
    std::string out = rootName;
    for (const PathStep& step : path) {
        if (step.key != nullptr)
            out += (out.empty() ? "" : ".") + *step.key;
        else
            out += "[" + std::to_string(step.index) + "]";
    }
    return out.empty() ? "(value)" : out;
}

int32_t dropIn(JsonValue& node, const std::string& rootName, std::vector<PathStep>& path)
{
    int32_t dropped = 0;
    switch (node.kind) {
    case JsonKind::Number:
        if (!jsonIsFiniteFloat(node)) {
            logPrintf("[CONFIG] %s = %g is not a finite number; ignored\n",
                      spellPath(rootName, path).c_str(), node.number);
            node = JsonValue{};
            dropped = 1;
        }
        break;
    case JsonKind::Array:
        for (size_t i = 0; i < node.items.size(); ++i) {
            path.push_back({nullptr, i});
            dropped += dropIn(node.items[i], rootName, path);
            path.pop_back();
        }
        break;
    case JsonKind::Object:
        for (JsonMember& member : node.members) {
            path.push_back({&member.key, 0});
            dropped += dropIn(member.value, rootName, path);
            path.pop_back();
        }
        break;
    default:
        break;
    }
    return dropped;
}

} // namespace

float jsonFiniteFloatOr(const JsonValue& object, const std::string& key, float fallback,
                        float low, float high)
{
    const JsonValue& node = jsonGet(object, key);
    if (node.kind != JsonKind::Number) return fallback;
    if (!jsonIsFiniteFloat(node)) {
        reportIgnored(key, node.number, "is not a finite number", fallback);
        return fallback;
    }
    const float value = static_cast<float>(node.number);
    if (value < low || value > high) {
        reportIgnored(key, node.number, "is out of range", fallback);
        return fallback;
    }
    return value;
}

int32_t jsonFiniteIntOr(const JsonValue& object, const std::string& key, int32_t fallback,
                        int32_t low, int32_t high)
{
    const JsonValue& node = jsonGet(object, key);
    if (node.kind != JsonKind::Number) return fallback;
    if (!jsonIsFiniteFloat(node)) {
        reportIgnored(key, node.number, "is not a finite number", fallback);
        return fallback;
    }
    const double truncated = std::trunc(node.number);
    if (truncated < static_cast<double>(low) || truncated > static_cast<double>(high)) {
        reportIgnored(key, node.number, "is out of range", fallback);
        return fallback;
    }
    return static_cast<int32_t>(truncated);
}

int32_t dropNonFiniteNumbers(JsonValue& root, const std::string& rootName)
{
    std::vector<PathStep> path;
    return dropIn(root, rootName, path);
}
