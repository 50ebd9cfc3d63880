#include "app/autoplay_skill.h"

#include <array>
#include <cmath>

namespace app {

namespace {

constexpr std::array<std::string_view, 3> kSkillNames = {"novice", "average", "expert"};

// The typical figures, novice to expert. A novice notices late, aims slowly and loosely and
// mostly at the body; an expert is quick, steady and goes for the head.
constexpr std::array<SkillFigures, 3> kTypical = {{
    // notice, aim, error mrad, lead s, between shots, head chance, scan deg/s
    {2.5, 3.0, 9.0, 0.30, 2.2, 0.15, 30},
    {1.2, 1.8, 4.5, 0.15, 1.4, 0.50, 45},
    {0.5, 0.9, 2.0, 0.06, 0.8, 0.85, 60},
}};

// How much one player's figures differ from the typical ones (a deviation on the log scale).
constexpr double kPlayerSpread = 0.15;

}  // namespace

std::string_view SkillName(AutoplaySkill skill) {
    return kSkillNames[static_cast<std::size_t>(skill)];
}

std::optional<AutoplaySkill> ParseSkill(std::string_view name) {
    for (std::size_t i = 0; i < kSkillNames.size(); ++i)
        if (kSkillNames[i] == name) return static_cast<AutoplaySkill>(i);
    return std::nullopt;
}

SkillFigures TypicalFigures(AutoplaySkill skill) {
    return kTypical[static_cast<std::size_t>(skill)];
}

AutoplayRandom::AutoplayRandom(std::uint64_t seed) : state_(seed ^ 0x6a09e667f3bcc909ull) {}

std::uint64_t AutoplayRandom::Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double AutoplayRandom::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double AutoplayRandom::Normal() {
    // Box-Muller; 1 - Uniform() lies in (0, 1], so the logarithm is finite.
    const double r = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
    return r * std::cos(2.0 * 3.14159265358979323846 * Uniform());
}

double AutoplayRandom::Around(double typical, double spread) {
    return typical * std::exp(spread * Normal());
}

SkillFigures DrawPlayer(AutoplaySkill skill, AutoplayRandom& random) {
    const SkillFigures t = TypicalFigures(skill);
    SkillFigures f;
    f.noticeSeconds = random.Around(t.noticeSeconds, kPlayerSpread);
    f.aimSeconds = random.Around(t.aimSeconds, kPlayerSpread);
    f.aimErrorMrad = random.Around(t.aimErrorMrad, kPlayerSpread);
    f.leadErrorSeconds = random.Around(t.leadErrorSeconds, kPlayerSpread);
    f.betweenShotsSeconds = random.Around(t.betweenShotsSeconds, kPlayerSpread);
    // A chance stays a chance: spread it on the odds.
    const double odds = t.headAimChance / (1 - t.headAimChance);
    const double spreadOdds = random.Around(odds, kPlayerSpread);
    f.headAimChance = spreadOdds / (1 + spreadOdds);
    f.scanDegreesPerSecond = random.Around(t.scanDegreesPerSecond, kPlayerSpread);
    return f;
}

engine::Vec3 AimedPoint(const SkillFigures& figures, engine::Vec3 eye, engine::Vec3 zoneCentre,
                        engine::Vec3 velocity, double acrossX, double acrossY, double along) {
    using engine::Vec3;
    const Vec3 sight = zoneCentre - eye;
    const float distance = sight.magnitude();
    if (!(distance > 1e-4f)) return zoneCentre;
    const Vec3 ahead = sight / distance;
    // Two directions across the line of sight: level sideways, and up (tilted with the sight).
    Vec3 side = Vec3::Cross(Vec3::up(), ahead);
    if (side.magnitude() < 1e-4f) side = Vec3::right();
    side = side.normalized();
    const Vec3 up = Vec3::Cross(ahead, side).normalized();
    const float spread = static_cast<float>(figures.aimErrorMrad / 1000.0) * distance;
    const float late = static_cast<float>(figures.leadErrorSeconds * along);
    return zoneCentre + side * (spread * static_cast<float>(acrossX)) +
           up * (spread * static_cast<float>(acrossY)) + velocity * late;
}

}  // namespace app
