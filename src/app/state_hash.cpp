/*
 * Turns the progress store and the engine's objects into one text and hashes it. StateText
 * rebuilds the text on each call and StateHash runs Fnv1a64 over it, so any change to a field, a
 * separator or the order of lines changes the hash.
 */
#include "app/state_hash.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/progress_store/prefs.h"

namespace app {
namespace {

void AppendNumbers(std::string& out, std::initializer_list<float> values) {
    // The tab goes before each value, so a tag such as "p" needs none after it and the line gets
    // none at its end.
    for (float value : values) {
        out += '\t';
        out += Thousandths(value);
    }
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and
        // the hash would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string Thousandths(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // A float's 24 bits times 1000 fit a double's 53 exactly, so only the rounding decides.
    const double scaled = std::round(static_cast<double>(value) * 1000.0);
    char text[64];
    // -0.0001 rounds to negative zero, which would print as "-0"; the comparison turns it into
    // plain 0.
    std::snprintf(text, sizeof text, "%.0f", scaled == 0 ? 0.0 : scaled);
    return text;
}

std::string StateText() {
    std::string out;
    for (const progress::Entry& entry : progress::Prefs::Store().Entries()) {
        out += "store\t" + engine::Printable(entry.key);
        out += entry.isInt ? "\tint\t" + std::to_string(entry.intValue)
                           : "\tstring\t" + engine::Printable(entry.text);
        out += '\n';
    }
    for (const engine::GameObject* object : engine::Engine::Objects()) {
        const engine::Transform& t = object->transform();
        out +=
            "object\t" + engine::Printable(object->Path()) + (object->activeSelf() ? "\t1" : "\t0");
        out += "\tp";
        AppendNumbers(out, {t.localPosition.x, t.localPosition.y, t.localPosition.z});
        out += "\tr";
        AppendNumbers(out,
                      {t.localRotation.x, t.localRotation.y, t.localRotation.z, t.localRotation.w});
        out += "\ts";
        AppendNumbers(out, {t.localScale.x, t.localScale.y, t.localScale.z});
        out += '\n';
    }
    return out;
}

std::uint64_t StateHash() { return Fnv1a64(StateText()); }

std::string HashHex(std::uint64_t hash) {
    // Sixteen digits and the terminating null. Leading zeros are kept, so the length is constant.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string StateHashLine() { return "state hash: " + HashHex(StateHash()); }

}  // namespace app
