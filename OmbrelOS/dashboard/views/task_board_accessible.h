#pragma once
// What assistive tools see of the drawn task cards (TaskCards): the board
// or list is a list with one item per card, named by the task's title and
// described by its status, deadline and the other lines the card shows. A
// card acts as its title does (it opens the task) and opens its status
// menu; its children are the title button, the status pull-down (whose
// child, while open, is the status menu with its actions) and the archive
// button. Made on demand through an accessibility factory.
namespace TaskBoardAccessibility {
// Registers the factory; the first call does it, later calls nothing.
void install();
} // namespace TaskBoardAccessibility
