/*
 * Destroys its own object, not the "destroyer" one it touched.
 */
#include "mission/destroer_deer.h"

void DestroerDeer::OnCollisionEnter(const engine::Collision& contact) {
    if (!contact.collider) return;
    if (contact.gameObject().CompareTag("destroyer")) engine::Destroy(&gameObject());
}
