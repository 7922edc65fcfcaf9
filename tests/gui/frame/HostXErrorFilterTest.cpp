// The X error filter of the editors: an error on JUCE's own display connection never reaches the
// host's error handler, one on the host's connection still does, and the host's handler is back
// in place once JUCE shuts down, unless the host has put another one over the filter; the filters
// of two modules (the VST 2 and VST3 plug-ins in one host), in any order, pass each error on once.

#include "EditorTestSupport.h"

#include "gui/frame/HostXErrorFilter.h"

#include <dlfcn.h>
#include <functional>
#include <map>

// Last, and the file is kept out of unity batches: Xlib's macros reach nothing else.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

using namespace tovi::test::editor;

namespace
{
struct SeenError
{
    ::Display* display;
    int requestCode;
    int errorCode;
};

std::vector<SeenError> errorsOfHost;

/** The host's own handler: notes every error it is given. */
int hostHandler (::Display* display, XErrorEvent* event)
{
    errorsOfHost.push_back ({display, event->request_code, event->error_code});
    return 0;
}

// A handler the host puts over the filter later, calling the one it found, as GTK's and JUCE's
// error traps do.
XErrorHandler belowLayeredHandler = nullptr;
int layeredCalls = 0;

int layeredHandler (::Display* display, XErrorEvent* event)
{
    ++layeredCalls;
    return belowLayeredHandler != nullptr ? belowLayeredHandler (display, event) : 0;
}

/** Asks the server about a window that no longer exists (a BadWindow of XQueryTree, as a walk up
    the window tree meets when a window manager destroys a frame during it) and waits for the
    answer. */
void queryTreeOfAGoneWindow (::Display* display)
{
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow (display, window);
    XSync (display, False);

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        XFree (children);

    XSync (display, False);
}

/** The handler in place, read by putting it back. */
XErrorHandler currentHandler()
{
    const auto current = XSetErrorHandler (hostHandler);
    XSetErrorHandler (current);
    return current;
}

::Window windowOf (juce::Component& component)
{
    return (::Window) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle();
}

/** A host process: its handler is in place before any editor of ours, and it has a connection of
    its own. The filter starts from nothing, and the handler found is put back at the end. */
struct HostProcess
{
    HostProcess()
    {
        // The test programs' own handler, installed once by the first window, is in place before.
        tovi::test::allowDesktopWindows();
        VantLib::HostXErrorFilter::remove();
        errorsOfHost.clear();
        original = XSetErrorHandler (hostHandler);
        display = XOpenDisplay (nullptr);
    }

    ~HostProcess()
    {
        VantLib::HostXErrorFilter::remove();
        XSetErrorHandler (original);

        if (display != nullptr)
            XCloseDisplay (display);
    }

    XErrorHandler original = nullptr;
    ::Display* display = nullptr;
};

/** A window of JUCE's on the desktop, as the one a host embeds the editor in. */
struct JuceWindow : public juce::Component
{
    JuceWindow()
    {
        setBounds (10, 10, 60, 40);
        addToDesktop (0);
        setVisible (true);
    }
};

/** A round trip on JUCE's connection, so that the server's answers to what JUCE asked before,
    errors included, have been handled. */
void roundTripOfJuce()
{
    (void) juce::Desktop::getInstance().getMousePosition();
}

/** The host destroys a window JUCE still uses, and JUCE walks up the tree from it. */
void destroyUnderJuceAndWalkUp (JuceWindow& window, JuceWindow& other, ::Display* hostDisplay)
{
    XDestroyWindow (hostDisplay, windowOf (window));
    XSync (hostDisplay, False);
    window.getPeer()->toBehind (other.getPeer());
    roundTripOfJuce();
}

/** The filter of another module with a JUCE of its own, as the plug-in of the other format in the
    same host has it. The module stays loaded to the end of the process, as its filter asks. */
struct OtherModule
{
    OtherModule()
        : library (dlopen (TOVI_OTHER_FILTER_MODULE, RTLD_NOW | RTLD_LOCAL))
        , openFirstEditor (function ("openFirstEditor"))
        , removeLastInstance (function ("removeLastInstance"))
    {
    }

    using Function = void (*)();

    Function function (const char* name) const
    {
        return library != nullptr ? reinterpret_cast<Function> (dlsym (library, name)) : nullptr;
    }

    void* library;
    Function openFirstEditor, removeLastInstance;
};

/** One error on the host's connection: how many times the host's handler and the layered one saw it. */
std::pair<size_t, int> callsForAnErrorOfTheHost (::Display* hostDisplay)
{
    errorsOfHost.clear();
    layeredCalls = 0;
    queryTreeOfAGoneWindow (hostDisplay);
    return {errorsOfHost.size(), layeredCalls};
}
} // namespace

TEST (HostXErrorFilter, anErrorOnJucesConnectionNeverReachesTheHostWhileOneOnTheHostsConnectionDoes)
{
    HostProcess host;
    ASSERT_NE (host.display, nullptr);

    EditorProduct product;
    const auto droppedBefore = VantLib::HostXErrorFilter::getDroppedErrorCount();

    auto editor = std::make_unique<ProbeEditor> (&product);
    auto embedding = std::make_unique<JuceWindow>();
    JuceWindow other;

    destroyUnderJuceAndWalkUp (*embedding, other, host.display);
    EXPECT_TRUE (errorsOfHost.empty()) << "request " << errorsOfHost.front().requestCode;
    EXPECT_GT (VantLib::HostXErrorFilter::getDroppedErrorCount(), droppedBefore);

    queryTreeOfAGoneWindow (host.display);
    ASSERT_EQ (errorsOfHost.size(), 1u);
    EXPECT_EQ (errorsOfHost[0].display, host.display);
    EXPECT_EQ (errorsOfHost[0].requestCode, X_QueryTree);
    EXPECT_EQ (errorsOfHost[0].errorCode, BadWindow);

    // The host's window of the embedding outlives the editor: its end, on a window the host
    // destroyed, stays away from the host's handler too.
    editor.reset();
    embedding.reset();
    roundTripOfJuce();
    EXPECT_EQ (errorsOfHost.size(), 1u);
    EXPECT_TRUE (VantLib::HostXErrorFilter::isInstalled());

    // JUCE's shutdown gives the host its handler back.
    VantLib::HostXErrorFilter::remove();
    EXPECT_FALSE (VantLib::HostXErrorFilter::isInstalled());
    EXPECT_EQ (currentHandler(), &hostHandler);
}

// Run in a process of its own: the filter stays in the layered chain to the end of the process.
TEST (HostXErrorFilter, aHandlerTheHostPutOverTheFilterStaysAndAStartOfJuceAfterItJoinsTheChainOnce)
{
    HostProcess host;
    ASSERT_NE (host.display, nullptr);

    EditorProduct product;

    // After JUCE's first run with the handler layered over the filter, then with JUCE's editors
    // back: every error of the host's passes each handler once (the filter and the layered
    // handler must not call each other), and JUCE's own errors never reach the host's handler.
    for (const auto run : {1, 2})
    {
        auto editor = std::make_unique<ProbeEditor> (&product);
        JuceWindow window, other;

        if (run == 1)
            belowLayeredHandler = XSetErrorHandler (layeredHandler);

        errorsOfHost.clear();

        // The layered handler sees these first; the filter below it drops them.
        destroyUnderJuceAndWalkUp (window, other, host.display);
        EXPECT_TRUE (errorsOfHost.empty())
            << "run " << run << ", request " << errorsOfHost.front().requestCode;

        layeredCalls = 0;
        queryTreeOfAGoneWindow (host.display);
        EXPECT_EQ (layeredCalls, 1) << "run " << run;
        EXPECT_EQ (errorsOfHost.size(), 1u) << "run " << run;

        editor.reset();
        VantLib::HostXErrorFilter::remove();
        EXPECT_EQ (currentHandler(), &layeredHandler) << "run " << run;
    }

    // With JUCE shut down, the host's errors still pass through once.
    errorsOfHost.clear();
    layeredCalls = 0;
    queryTreeOfAGoneWindow (host.display);
    EXPECT_EQ (layeredCalls, 1);
    EXPECT_EQ (errorsOfHost.size(), 1u);
}

// Run in a process of its own: the other module's filter stays in the chain to the end of it.
TEST (HostXErrorFilter, filtersOfTwoModulesStartedAndRemovedInAnyOrderPassEachErrorOfTheHostOnce)
{
    HostProcess host;
    ASSERT_NE (host.display, nullptr);
    OtherModule vst2;
    ASSERT_NE (vst2.openFirstEditor, nullptr) << dlerror();
    ASSERT_NE (vst2.removeLastInstance, nullptr);

    EditorProduct product;
    std::unique_ptr<ProbeEditor> vst3Editor;
    bool layered = false;

    // The VST 2 plug-in in the module, the VST3 one in this program (each JUCE removes its filter
    // as it shuts down), and the host's handler layered over whatever is there, which it takes
    // off only while on top, as GTK's error traps do.
    const std::map<char, std::function<void()>> steps{
        {'A', [&] { vst2.openFirstEditor(); }},
        {'a', [&] { vst2.removeLastInstance(); }},
        {'B', [&] { vst3Editor = std::make_unique<ProbeEditor> (&product); }},
        {'b',
         [&]
         {
             vst3Editor.reset();
             VantLib::HostXErrorFilter::remove();
         }},
        {'L',
         [&]
         {
             belowLayeredHandler = XSetErrorHandler (layeredHandler);
             layered = true;
         }},
        {'l',
         [&]
         {
             ASSERT_EQ (currentHandler(), &layeredHandler);
             XSetErrorHandler (belowLayeredHandler);
             layered = false;
         }},
    };

    // Each ends with no plug-in left and the host's handler alone in place.
    for (const std::string sequence : {"ABabAa", "BAbaBb", "ABaLAablBbAa"})
    {
        for (size_t i = 0; i < sequence.size(); ++i)
        {
            const auto trace = sequence + " up to " + std::to_string (i + 1);
            steps.at (sequence[i])();
            EXPECT_EQ (callsForAnErrorOfTheHost (host.display), std::make_pair (size_t (1), layered ? 1 : 0))
                << trace;
        }

        EXPECT_EQ (currentHandler(), &hostHandler) << sequence;
    }
}
