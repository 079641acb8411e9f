/*
 * Holds at most one organization card in a file-local optional, until it is taken or dropped.
 */
#include "SignInOrgCard.h"

namespace {

std::optional<TOrgRec> g_card;

} // namespace

void KeepSignInOrgCard(const TOrgRec& card) {
    g_card = card;
}

std::optional<TOrgRec> TakeSignInOrgCard(const QString& inn) {
    std::optional<TOrgRec> card;
    // Swapping empties the store before the INN check, so a card for another INN is discarded, not
    // kept.
    card.swap(g_card);
    if (card && card->AOrgINN != inn)
        card.reset();
    return card;
}

void DropSignInOrgCard() {
    g_card.reset();
}
