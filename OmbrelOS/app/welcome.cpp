#include "app/welcome.h"

#include "world/campus.h"

namespace Welcome {

void finish(World &world, const Answers &answers, bool createSpace)
{
    world.userName = answers.name.trimmed();
    world.onboardingComplete = true;
    const QString activity = answers.activity.trimmed();
    if (createSpace && !activity.isEmpty() && world.spaces)
        world.spaces->append(Campus::starter(activity, answers.purpose, answers.symbol));
}

} // namespace Welcome
