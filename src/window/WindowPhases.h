#pragma once

#include <functional>
#include <map>

namespace sd {

class Tmainform;

// The main window's fixed steps that features take part in, in the window's own order.
enum class WindowStep {
    CreationCapture, // creation step 19: the capture back end of the card type
    ShowLivePicture, // show step 7: the live picture starts
    Destroying,      // the window is about to destroy its widgets
};

// What features run at the window's steps (filled before the window exists, run by
// it). Several features may join one step; they run in the order they joined.
class WindowPhases
{
public:
    using Step = std::function<void(Tmainform &window)>;

    void on(WindowStep step, Step action) { m_steps.emplace(step, std::move(action)); }
    void run(WindowStep step, Tmainform &window) const
    {
        auto [from, to] = m_steps.equal_range(step);
        for (auto it = from; it != to; ++it)
            it->second(window);
    }

private:
    std::multimap<WindowStep, Step> m_steps;
};

} // namespace sd
