// deerhunt_balance: the balance run behind tools/balance (see app/autoplay_balance.h).
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/autoplay_balance.h"

// Parses the command line, with environment lookups passed in as a function, and hands the
// resulting options to the balance run, whose result becomes the exit status.
int main(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and starting at argv + 1 would put the range's
    // start past its end.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = app::ParseBalanceArgs(args, [](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        // An unset variable gives nullopt, but one set to nothing gives an empty string.
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    if (const auto* error = std::get_if<app::BalanceArgsError>(&parsed)) {
        (error->help ? std::cout : std::cerr) << error->message << (error->help ? "" : "\n");
        return error->help ? 0 : 2;
    }
    return app::RunBalance(std::get<app::BalanceOptions>(parsed), std::cout);
}
