/*
 * Copies the welcome answers into the world passed in; an activity that Campus refuses is skipped,
 * yet onboarding still ends.
 */
#include "app/welcome.h"

#include "world/campus.h"

namespace Welcome {

void finish(World &world, const Answers &answers, bool createSpace)
{
    world.userName = answers.name.trimmed();
    world.onboardingComplete = true;
    if (createSpace && Campus::acceptsName(answers.activity) && world.spaces)
        world.spaces->append(Campus::newSpace(answers.activity, answers.purpose, answers.symbol));
}

} // namespace Welcome
