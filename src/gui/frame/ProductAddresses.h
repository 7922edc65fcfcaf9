#pragma once

namespace VantLib::ProductAddresses
{

/** The maker's web site, shown and opened by the about box. */
inline constexpr const char* webSite = "https://www.kelvarn.com";

/** The update server (HTTPS, ending in "/"); the update check asks its "check.php". */
inline constexpr const char* updateServer = "https://www.kelvarn.com/update/";

} // namespace VantLib::ProductAddresses
