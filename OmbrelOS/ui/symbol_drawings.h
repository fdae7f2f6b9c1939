#pragma once
// The symbols the icon theme has no fitting icon for, drawn by the kit
// itself. Each draws on a 24 × 24 grid, in the painter's brush colour, as
// one-colour shapes like the theme's symbolic icons; the caller scales the
// painter to the size it wants.
class QPainter;

namespace Kit::Drawings {

void officeBuildings(QPainter &p);   // two office blocks with rows of windows
void buildingsInCircle(QPainter &p); // the same inside a ring
void booksStanding(QPainter &p);     // three books upright, the last leaning
void mortarboard(QPainter &p);       // a graduation cap with its tassel
void briefcase(QPainter &p);         // a case with its handle and clasp
void sparkles(QPainter &p);          // three four-pointed sparkle stars

} // namespace Kit::Drawings
