#pragma once
// Scenario commands for playing a mission:
//   shoot DEER ZONE   aim the carried gun at the centre of a deer's "head" or "body" zone and
//                     fire once; DEER is an index into the mission controller's deer list or
//                     `nearest` (the live deer nearest to the player). A killing shot flies in
//                     bullet time: the command steps frames until the bullet has landed.
//   scope on|off      raise or lower the carried gun's scope
//   zoom STEP         set the carried gun's zoom step (0 = the widest)
// A missing deer, zone, gun or mission, a zoom step the gun does not have, or a shot the gun
// refuses (its fire interval has not passed) fails the line with "expected ..., got ...".
namespace app {

// Adds the three commands, the screen commands of app/screen_commands.h and the advert commands
// of advert_commands.h to the scenario runner (replacing any of the same names). Call it once
// before a scenario runs; calling it again is harmless.
void RegisterMissionCommands();

// Longest a shot in bullet time may take to land before `shoot` gives up, in seconds of frames.
inline constexpr double kShotLandingLimit = 10;

}  // namespace app
