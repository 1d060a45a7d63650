#pragma once
// The player's own lenient JSON reader: it never reports an error, it stops at the first
// byte it cannot use and keeps what it has read. Callers look keys up and fall back to
// defaults.

#include <cstdint>
#include <limits>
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
    bool operator==(const JsonValue&) const = default;
};

struct JsonMember {
    std::string key;
    JsonValue value;
    bool operator==(const JsonMember&) const = default;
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
// A number that is not finite as a 32-bit float (nan, inf, 1e39) also gives the fallback.
float jsonNumberOr(const JsonValue& node, float fallback);
bool jsonBoolOr(const JsonValue& node, bool fallback);
// The number truncated toward zero, clamped to the 32-bit range; NaN gives the fallback.
int32_t jsonIntOr(const JsonValue& node, int32_t fallback);

// True when the node is a number that stays finite once narrowed to a 32-bit float.
bool jsonIsFiniteFloat(const JsonValue& node);

// Settings read from a show file. The member's number is used only when it is finite as a
// 32-bit float and within [low, high]; anything else gives the fallback, exactly as a
// missing or wrong-kind value does. A number that is present but unusable prints one
// "[CONFIG]" line naming the key, so the show maker can see why it had no effect. Every
// reader of a show's numbers (timing, sizes, counts) goes through these two.
float jsonFiniteFloatOr(const JsonValue& object, const std::string& key, float fallback,
                        float low = -std::numeric_limits<float>::max(),
                        float high = std::numeric_limits<float>::max());
// The number truncated toward zero; one outside [low, high] gives the fallback and a line.
int32_t jsonFiniteIntOr(const JsonValue& object, const std::string& key, int32_t fallback,
                        int32_t low = std::numeric_limits<int32_t>::min(),
                        int32_t high = std::numeric_limits<int32_t>::max());

// Replaces every number in the tree that is not finite as a 32-bit float with null, one
// "[CONFIG]" line each naming where it stood (e.g. "entries[2].params.alpha"), so that no
// later read of this tree, however it looks a number up, meets NaN or infinity: each
// falls back to its default instead. Returns how many were replaced.
int32_t dropNonFiniteNumbers(JsonValue& root, const std::string& rootName = "");
