#pragma once
// What the player's devices ask of the game, posted as engine input for the next frame. Aim and
// fire go through whichever input controller of the player is switched on: the keyboard-and-
// mouse one takes them as aim deltas and a fire press, the touch one as a finger dragged in its
// aim area or put down in its shoot area. With both switched off (the game is paused) they do
// nothing. The scope and zoom steps act on the carried gun under the same rule.
namespace desktop::actions {

// Turns the view by these degrees (right, up).
void Aim(float yawDegrees, float pitchDegrees);
void Fire();
// Raises a lowered scope, lowers a raised one.
void ToggleScope();
// Moves the raised scope's zoom step by `steps` (positive zooms in), kept inside its steps.
void Zoom(int steps);
// Pauses a running mission, resumes a paused one (the mission's pause controller).
void TogglePause();
// The mission's slow-motion button: spends a charge and slows the deer (not while paused).
void SlowMotion();
// Presses the touch prompt on screen, as a touch would: the intro's skip button, or the
// splash's full-screen touch button once it is up. False when no prompt is there.
bool PressPrompt();

// Read between frames: the carried gun's scope is raised and play is not paused.
bool Scoped();
// The main camera's vertical field of view in degrees (60 without a camera).
float FieldOfView();
// A gun handler is in the loaded scenes (a mission is being played).
bool InMission();
// A mission is in play: one of the player's input controllers is on (it is not paused) and
// no full-screen advert is up. The mouse aims all the time then.
bool Playing();
// The bullet-time view shows a shot (the player's own view is away).
bool ShotView();

}  // namespace desktop::actions
