#pragma once

#include <filesystem>

#include "sqlite_score_store.h"

// A SQLite store behind ScoreStore, for tests that change what a submission does: they
// override add() and pass the rest through.
class SqliteBackedStore : public ScoreStore {
public:
    explicit SqliteBackedStore(const std::filesystem::path& file) : store_(file) {}
    using ScoreStore::add;
    using ScoreStore::best;
    void add(const std::string& player, std::int64_t score, bool verified) override {
        store_.add(player, score, verified);
    }
    std::vector<ScoreRow> best(std::size_t limit, bool verified_only) override {
        return store_.best(limit, verified_only);
    }
    std::vector<StoredRow> ranked(std::size_t limit) override { return store_.ranked(limit); }
    std::vector<StoredRow> newest(std::size_t limit) override { return store_.newest(limit); }
    Moderation set_hidden(std::int64_t id, bool hidden, const std::string& reason) override {
        return store_.set_hidden(id, hidden, reason);
    }
    void check() override { store_.check(); }

private:
    SqliteScoreStore store_;
};
