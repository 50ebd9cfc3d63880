#pragma once
// Hands the sniper kit what it needs of the game: the catalogue's guns (their selection flags,
// the deer each one starts the spawn points on, their figures), the store's flag text and the
// coin balance that scores feed. Every builder of a scene that uses the kit's lookups calls it
// first, for the current world.
namespace scenes {

void ArmSniperKit();

}  // namespace scenes
