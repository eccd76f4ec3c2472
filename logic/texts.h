/*
 * Holds the German texts for the start label and the message boxes; the caller passes in the
 * running count of false reactions.
 */
#pragma once

#include <string>

namespace zappomat {

inline const std::string StartText =
    "Zum Starten hier klicken [] Linke Maustaste = normal, Rechte Maustaste= Unterscheidungstest";

inline std::string WrongColourMessage(int count)
{
    // The limit of 3 is written out here and in the next two texts, so they must change together
    // with FalseReactionLimit.
    return "Reaktion auf die falsche Farbe! Falschreaktion " + std::to_string(count)
           + ". Testabbruch bei 3!";
}

inline std::string PrematureMessage(int count)
{
    return "Zu früh reagiert! Falschreaktion " + std::to_string(count) + ". Testabbruch bei 3!";
}

inline const std::string AbortMessage = "3 falsche Reaktionen. Test wird abgebrochen!";

// The title of every message box: the application's own name.
inline const std::string MessageTitle = "zappomat";

} // namespace zappomat
