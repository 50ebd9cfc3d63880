#pragma once
// Scenario commands for the test advert networks:
//   advert-autoclose on|off   whether a shown full-screen advert closes by itself after five
//                             seconds (on, as the networks start) or stays up until closed
//   advert-close              closes the full-screen advert that is up (at the networks' next
//                             tick, as the player's close button does)
//   expect-advert shown|none  a full-screen advert is up, or none is
// A line that needs an advert up and finds none, or advert networks that are not the test
// ones, fails with "expected ..., got ...".
namespace app {

// Adds the three commands to the scenario runner (replacing any of the same names).
void RegisterAdvertCommands();

}  // namespace app
