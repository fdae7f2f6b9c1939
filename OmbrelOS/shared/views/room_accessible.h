#pragma once
// What assistive tools see of the room view: one pressable child per click
// target (cell diamonds while editing, pieces of furniture, characters),
// named by its label ("Célula 3, 5", "Secretária, posição 2, 4", a
// character's name) and placed over its frame.
class QAccessibleInterface;
class QObject;
class QString;

namespace RoomAccessibility {
// Teaches the accessibility framework about the room view; idempotent.
void install();
} // namespace RoomAccessibility
