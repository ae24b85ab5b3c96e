/*
 * Gives the fixed help text: each command form, the argument limits and the meaning of each exit
 * status number.
 */
#include "CommandLanguageHelp.h"

std::string_view commandLanguageHelp() {
    // The limits and exit numbers here are plain text, not linked to AgentChannel's limits or
    // HelperExitStatus, so a change to either needs the same change here. The raw literal has
    // static storage, so the returned view stays valid for the whole run, and it already ends in a
    // newline.
    return R"(Usage: quorvel <command> [<argument>...]
Sends one command to the running Quorvel app and prints its JSON answer.
Arguments: 1 to 16 words of at most 4096 bytes each. City IDs are matched in any letter case.

Commands:
  status
  cities list
  cities search <query>
  cities add <time-zone> [--pinned] [--nickname <nickname>]
  cities rename <city-id> <nickname>
  cities rename <city-id> --reset
  cities remove <city-id>
  cities pin <city-id> true|false
  cities move <city-id> --last
  cities move <city-id> --before <other-city-id>
  cities recover --confirm
  settings get
  settings set time-format labelTime24|labelTime12|timeOnly24|labelDayTime24|labelTime24Seconds
  settings set separator vertical|blank|dot|dash|custom
  settings set custom-separator <text>
  settings set local-indicator true|false
  settings set agent-access true|false
  settings set launch-at-login true|false
  settings set automatic-update-checks true|false
  settings set automatic-update-downloads true|false
  app settings
  app settings Cities|"Menu bar"|General
  app quit
  app check-updates
  app update <version>
  updates status
  updates check
  updates install <version>
  updates dismiss
  updates cancel

Options (as the only argument):
  --help      show this text
  --version   show the helper's version

Exit status: 0 answered, 1 the command failed, 2 wrong arguments, 3 no channel folder,
4 Quorvel not running, 5 no answer in time, 6 unreadable answer, 7 request not written,
8 answer not printed.
)";
}
