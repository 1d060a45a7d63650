#pragma once
// The player's own lenient JSON reader: it never reports an error, it stops at the first
// byte it cannot use and keeps what it has read. Callers look keys up and fall back to
// defaults.

#include <cstdint>
#include <string>
#include <vector>

enum class JsonKind { Null, Bool, Number, String, Array, Object };

struct JsonMember;

struct JsonValue {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    double number = 0.0;
    // Bytes after escape processing; no Unicode decoding.
    std::string text;
    std::vector<JsonValue> items;
    // Document order; duplicate keys are all kept.
    std::vector<JsonMember> members;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Arrays and objects nested deeper than this end the read there, like any unusable byte,
// so hostile input cannot exhaust the stack.
inline constexpr int kJsonMaxDepth = 512;

// Reads one value from the start of a NUL-terminated text; whatever follows is ignored.
JsonValue parseJson(const char* text);
inline JsonValue parseJson(const std::string& text) { return parseJson(text.c_str()); }

// The shared read-only null node every failed lookup returns.
const JsonValue& jsonNull();
// First member with exactly this key, or the null node.
const JsonValue& jsonGet(const JsonValue& node, const std::string& key);
bool jsonHas(const JsonValue& node, const std::string& key);
const JsonValue& jsonAt(const JsonValue& node, int32_t index);

inline bool jsonIsObject(const JsonValue& node) { return node.kind == JsonKind::Object; }
inline bool jsonIsArray(const JsonValue& node) { return node.kind == JsonKind::Array; }
inline bool jsonIsString(const JsonValue& node) { return node.kind == JsonKind::String; }
inline bool jsonIsNumber(const JsonValue& node) { return node.kind == JsonKind::Number; }

// Typed reads: a node of another kind gives the fallback. Numbers never become text,
// numbers or strings never become flags.
std::string jsonStringOr(const JsonValue& node, const std::string& fallback);
float jsonNumberOr(const JsonValue& node, float fallback);
bool jsonBoolOr(const JsonValue& node, bool fallback);
// The number truncated toward zero, clamped to the 32-bit range; NaN gives the fallback.
int32_t jsonIntOr(const JsonValue& node, int32_t fallback);
