/*
 * Creates the fallback game secret once per store object, under the hooks lock.
 */
#include "score_store.h"

#include "game_keys.h"

std::string ScoreStore::game_secret() {
    const std::lock_guard lock(hooks_mutex_);
    if (process_secret_.empty()) process_secret_ = random_secret();
    return process_secret_;
}
