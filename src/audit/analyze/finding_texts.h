#pragma once

// The finding kinds, severities and sentences exactly as the evidence files
// and the page show them.
namespace tallowmere::audit::texts {

inline constexpr const char* kHigh = "high";
inline constexpr const char* kMedium = "medium";

inline constexpr const char* kCoverageGap = "coverage_gap";
inline constexpr const char* kUnauditedObject = "unaudited_object";
inline constexpr const char* kNoSourceCommit = "no_source_commit";
inline constexpr const char* kUnknownProfile = "unknown_profile";
inline constexpr const char* kDeveloperChanged = "developer_changed_production";
inline constexpr const char* kAuthorChanged = "author_changed_production";
inline constexpr const char* kOutOfBandRestore = "out_of_band_restore";

inline constexpr const char* kNoPriorCommitDetail = "No prior local commit maps to this object's source";
inline constexpr const char* kMergeDetail =
    "Merge combines or resolves this source; a single prior source author cannot be established";
inline constexpr const char* kUnknownProfileDetail = "Profile is not assigned to a person or service in the configuration";
inline constexpr const char* kDeveloperDetail = "A developer profile changed a production object";
inline constexpr const char* kAuthorDetail = "The last prior source author also changed the production object";
inline constexpr const char* kRestoreDetail = "Restore performed outside a configured service profile";

}  // namespace tallowmere::audit::texts
