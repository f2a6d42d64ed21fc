/*
 * Gives the services their answer texts as inline constants, so that every source file including
 * them shares one definition and a wording can change without touching the code that picks the
 * status.
 */
#pragma once

// The words the services answer with, in one place.
namespace norvale::deskd::messages {

// One text for an unknown name, a wrong password, a locked account and over-long input, so the
// answer does not tell the caller which of them it was.
inline constexpr const char *kSignInRefused =
    "Wrong user name or password, or the account is locked for a while.";
// Answers a sign-in whose password is right but whose code is empty; IdentityService::login
// records no failure for it.
inline constexpr const char *kSecondFactorRequired = "Enter the code of your second factor.";
// Covers a code that matches no time step and one whose step was already claimed; both are
// recorded as failures.
inline constexpr const char *kSecondFactorWrong = "The second factor code is not valid.";
// Goes out with RESOURCE_EXHAUSTED when the hashing queue takes no more sign-ins.
inline constexpr const char *kTooManySignIns = "Too many sign-ins at once; try again.";
inline constexpr const char *kBadSignInRequest = "User name and password are required.";
inline constexpr const char *kSignInFirst = "Sign in first.";
inline constexpr const char *kSessionEnded = "Your session has ended. Sign in again.";
inline constexpr const char *kSetupFirst = "Finish your account set-up in Keyvane first.";
inline constexpr const char *kNoDeskRole = "This account has no role at the desk.";
inline constexpr const char *kMayNotChange = "This account may read tickets but not change them.";
inline constexpr const char *kNoSuchTicket = "There is no such ticket.";
inline constexpr const char *kStaleVersion = "The ticket was changed by someone else in the meantime.";
inline constexpr const char *kTicketIdRequired = "A ticket id is required.";
inline constexpr const char *kGroupRequired = "Choose a group.";
inline constexpr const char *kUnknownGroup = "There is no such group.";
inline constexpr const char *kStateRequired = "Choose a known state.";
inline constexpr const char *kResolutionRequired = "A closing state needs a resolution the tenant can read.";
inline constexpr const char *kNoteRequired = "The note is empty.";
inline constexpr const char *kTooLong = "A text of the request is too long.";
inline constexpr const char *kBadLimit = "The limit must not be negative.";
inline constexpr const char *kBadStates = "The state filter holds an unknown state.";
inline constexpr const char *kUnreadableRequest = "The request could not be read.";
// Stands in for an exception's own text, which the identity service writes to stderr and keeps
// from the caller.
inline constexpr const char *kInternal = "The desk service failed; try again.";
inline constexpr const char *kTooManyWatches = "Too many open live connections.";
inline constexpr const char *kTooManyEvents = "This ticket has too many events.";
inline constexpr const char *kShuttingDown = "The desk service is shutting down.";
inline constexpr const char *kAbandoned = "The caller gave up the list.";

} // namespace norvale::deskd::messages
