#pragma once
// The first-run welcome: the user's name, the end of onboarding and,
// optionally, a first activity as a starter space of the campus.
#include <QString>

struct World;

namespace Welcome {
struct Answers {
    QString name;
    QString activity;
    QString purpose;
    QString symbol = QStringLiteral("building.2");
};

// Stores the trimmed name (blank as the empty text) and ends onboarding.
// With `createSpace`, a trimmed activity that is not empty and a world
// that has its campus, a starter space named after the activity, with the
// purpose as typed and the chosen symbol, is appended to the campus; the
// active space stays active. It is never the personal office, whatever
// the symbol.
void finish(World &world, const Answers &answers, bool createSpace);
} // namespace Welcome
