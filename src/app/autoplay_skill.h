#pragma once
// How well the built-in player plays: the skill levels, the figures that make up a player of a
// level, and the player's own random numbers.
//
// A player of a skill is drawn once, at the start of a run, from the skill's typical figures
// (each one spread by about 15% from player to player); each single act (noticing one deer,
// settling one aim, waiting between two shots) is drawn again around the player's own figure.
// Everything comes from the player's own generator, seeded from the game's seed, so the same
// seed gives the same player and the same run, and the game's own random numbers are left alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace app {

enum class AutoplaySkill { Novice, Average, Expert };

// "novice", "average", "expert".
std::string_view SkillName(AutoplaySkill skill);
// The skill of that name, or nullopt.
std::optional<AutoplaySkill> ParseSkill(std::string_view name);

// The figures of one player. Times are seconds of game time.
struct SkillFigures {
    // Time from a deer coming into view until the player notices it.
    double noticeSeconds = 0;
    // Time to raise the scope, turn onto a newly chosen deer and settle the aim there.
    double aimSeconds = 0;
    // Aim error at the moment of the shot, one standard deviation on each of the two axes across
    // the line of sight, in milliradians: at 100 m, 1 mrad is 10 cm, so the error grows with
    // the distance.
    double aimErrorMrad = 0;
    // Timing error on a moving deer: the shot goes where the deer was or will be this many
    // seconds (one standard deviation) from the moment the player meant, so the error grows with
    // the deer's speed.
    double leadErrorSeconds = 0;
    // Time between two shots (never shorter than the gun's own fire interval).
    double betweenShotsSeconds = 0;
    // Chance of aiming at the head of a deer that stands or walks; a running deer is always aimed
    // at the body.
    double headAimChance = 0;
    // How fast the player turns to look around for deer, degrees a second.
    double scanDegreesPerSecond = 0;
};

// The typical figures of a skill (the middle of the players drawn for it).
SkillFigures TypicalFigures(AutoplaySkill skill);

// The player's own generator: SplitMix64, with distributions of its own so that a seed gives the
// same numbers with every compiler.
class AutoplayRandom {
public:
    explicit AutoplayRandom(std::uint64_t seed);
    // Uniform in [0, 1).
    double Uniform();
    // Standard normal (mean 0, deviation 1).
    double Normal();
    // `typical` spread multiplicatively: typical x e^(N(0, spread))), always above 0 for a
    // typical value above 0.
    double Around(double typical, double spread);
    bool Chance(double p) { return Uniform() < p; }

private:
    std::uint64_t Next();
    std::uint64_t state_;
};

// A player of `skill`: its figures drawn from the skill's typical ones.
SkillFigures DrawPlayer(AutoplaySkill skill, AutoplayRandom& random);

// The point to aim at for a shot at `zoneCentre` from `eye` at a deer moving with `velocity`:
// the centre moved by the aim error across the line of sight and by the timing error along the
// deer's movement. `across` and `along` are standard normal numbers drawn for this shot.
engine::Vec3 AimedPoint(const SkillFigures& figures, engine::Vec3 eye, engine::Vec3 zoneCentre,
                        engine::Vec3 velocity, double acrossX, double acrossY, double along);

}  // namespace app
