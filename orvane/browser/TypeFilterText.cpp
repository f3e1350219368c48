/*
 * Builds and edits the "|"-separated record-type filter text. It joins a list of signatures, and
 * it switches a group of signatures on or off inside a hand-typed text, leaving the rest of that
 * text as it was.
 */
#include "orvane/browser/TypeFilterText.h"

std::string JoinTypeFilter(std::span<const std::string> signatures)
{
    std::string text;
    for (const std::string& s : signatures) {
        if (!text.empty())
            text += '|';
        text += s;
    }
    return text;
}

std::string SwitchTypesInFilterText(std::string text, std::span<const std::string> signatures, bool on)
{
    for (const std::string& signature : signatures) {
        if (signature.empty())
            continue;
        std::size_t first = text.find(signature);
        if (on && first == std::string::npos) {
            if (!text.empty() && text.back() != '|')
                text += '|';
            text += signature;
        } else if (!on && first != std::string::npos) {
            for (std::size_t at = first; (at = text.find(signature, at)) != std::string::npos;)
                text.erase(at, signature.size());
            // For example, removing ARMO and then ARMA from "ARMO|ARMA|WEAP" leaves "||WEAP"; this
            // loop shrinks each "||" to "|", giving "|WEAP".
            for (std::size_t at; (at = text.find("||")) != std::string::npos;)
                text.erase(at, 1);
        }
    }
    return text;
}
