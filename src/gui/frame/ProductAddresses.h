#pragma once

namespace VantLib::ProductAddresses
{

/** The maker's web site, shown and opened by the about box and the top bar's home-page button. */
inline constexpr const char* webSite = "https://www.kelvarn.com";

/** The web site as the home-page button writes it. */
inline constexpr const char* webSiteCaption = "www.kelvarn.com";

/** The answers to frequent questions, named by the frame's start-up notices. */
inline constexpr const char* faq = "https://www.kelvarn.com/faq";

/** The update server (HTTPS, ending in "/"); the update check asks its "check.php". */
inline constexpr const char* updateServer = "https://www.kelvarn.com/update/";

/** Where the beta notice asks testers to write. */
inline constexpr const char* feedbackMail = "feedback@kelvarn.com";

} // namespace VantLib::ProductAddresses
