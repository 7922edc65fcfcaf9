// The shipped installer: it works for the account running it, or for all users when run as root,
// and accepts only the package whose digest was fixed when it was built.

#include "InstarroPackageDigest.h"
#include "installer/AlertWindowPresenter.h"
#include "installer/InstarroApplication.h"

namespace
{
class Instarro final : public InstarroApplication
{
public:
    Instarro()
        : InstarroApplication (std::make_unique<AlertWindowPresenter>(),
                               InstallerEnvironment::forThisProcess (INSTARRO_PACKAGE_SHA256))
    {
    }
};
} // namespace

START_JUCE_APPLICATION (Instarro)
