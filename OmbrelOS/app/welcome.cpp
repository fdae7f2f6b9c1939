#include "app/welcome.h"

#include "app/campus_screen.h"

namespace Welcome {

void finish(World &world, const Answers &answers, bool createSpace)
{
    world.userName = answers.name.trimmed();
    world.onboardingComplete = true;
    if (createSpace && CampusScreen::acceptsName(answers.activity) && world.spaces)
        world.spaces->append(CampusScreen::newSpace(answers.activity, answers.purpose, answers.symbol));
}

} // namespace Welcome
