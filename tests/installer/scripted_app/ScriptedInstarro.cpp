// The installer program as the tests run it: the shipped application with its boxes answered from
// a script. The environment variable TOVI_INSTARRO_SCRIPT names a JSON file with the run's inputs
// ("runKind", "root", "bundle", "digest", "user", "home", "configHome", "dataHome"), the answers
// ("answers", button texts in order) and the file that receives one JSON line per event
// ("record"): every box shown, "loop entered" once the message loop runs, and at shutdown the value
// that main returns (the process's exit status keeps only its low 8 bits). With "closeWindow" the
// window is closed as soon as the loop runs.

#include "ScriptedPresenter.h"
#include "installer/InstarroApplication.h"

namespace
{
const juce::var& script()
{
    static const juce::var loaded = juce::JSON::parse (
        juce::File (juce::SystemStats::getEnvironmentVariable ("TOVI_INSTARRO_SCRIPT", {})));
    return loaded;
}

juce::File scriptFile (const char* name)
{
    const auto path = script()[name].toString();
    return path.startsWithChar ('/') ? juce::File (path) : juce::File();
}

void record (juce::DynamicObject* event)
{
    scriptFile ("record").appendText (juce::JSON::toString (juce::var (event), true) + "\n");
}

std::unique_ptr<MessagePresenter> makePresenter()
{
    auto presenter = std::make_unique<tovi::test::ScriptedPresenter>();

    if (const auto* answers = script()["answers"].getArray())
        for (const auto& answer : *answers)
            presenter->answers.add (answer.toString());

    presenter->onShow = [] (const MessagePresenter::Box& box, int answer)
    {
        auto* event = new juce::DynamicObject();
        event->setProperty ("event", "box");
        event->setProperty ("icon", (int) box.icon);
        event->setProperty ("title", box.title);
        event->setProperty ("message", box.message);
        event->setProperty ("answer", box.buttons[answer]);
        record (event);
    };

    return presenter;
}

InstallerEnvironment makeEnvironment()
{
    auto environment = InstallerEnvironment::forThisProcess (script()["digest"].toString());
    environment.runKind = script()["runKind"].toString() == "allUsers"
                              ? InstallerEnvironment::RunKind::allUsers
                              : InstallerEnvironment::RunKind::currentUser;
    environment.allUsersRoot = scriptFile ("root");
    environment.bundleFolder = scriptFile ("bundle");
    environment.currentUserName = script()["user"].toString();
    environment.currentUserLocations = VantLib::Platform::FolderLocations (
        scriptFile ("home"), scriptFile ("configHome"), scriptFile ("dataHome"), scriptFile ("root"));
    return environment;
}

class ScriptedInstarro final : public InstarroApplication
{
public:
    ScriptedInstarro()
        : InstarroApplication (makePresenter(), makeEnvironment())
    {
    }

    void initialise (const juce::String& commandLine) override
    {
        InstarroApplication::initialise (commandLine);

        juce::MessageManager::callAsync (
            []
            {
                auto* event = new juce::DynamicObject();
                event->setProperty ("event", "loop entered");
                record (event);

                if (static_cast<bool> (script()["closeWindow"]))
                    juce::JUCEApplication::getInstance()->systemRequestedQuit();
            });
    }

    void shutdown() override
    {
        InstarroApplication::shutdown();

        auto* event = new juce::DynamicObject();
        event->setProperty ("event", "return value");
        event->setProperty ("value", getApplicationReturnValue());
        record (event);
    }
};
} // namespace

START_JUCE_APPLICATION (ScriptedInstarro)
