#include <algorithm>

#include "ci/supervise/hang_channel.h"
#include "ci/supervise/interruption.h"
#include "ci/supervise/runner_launcher.h"

namespace velk::ci {
namespace {

// How long the pipes are read once the lister has ended (see ChildProcess::drain).
constexpr Clock::duration kDrain = std::chrono::milliseconds(100);

// The earlier of the listing's own limit and the run's deadline, and which of them it is.
std::optional<std::pair<Clock::time_point, ListingEnd::Kind>> listing_deadline(
    const ListingRequest& request, Clock::time_point started) {
  std::optional<std::pair<Clock::time_point, ListingEnd::Kind>> due;
  if (request.timeout) due.emplace(started + *request.timeout, ListingEnd::Kind::TimedOut);
  if (request.run_deadline && (!due || *request.run_deadline < due->first)) {
    due.emplace(*request.run_deadline, ListingEnd::Kind::OutOfTime);
  }
  return due;
}

}  // namespace

ListingEnd ProcessLauncher::list(const ListingRequest& request) {
  ListingEnd end;
  const Clock::time_point started = Clock::now();
  // The listing comes on a channel of its own: what a static constructor prints to standard output
  // cannot break it.
  SpawnExtras extras;
  extras.event_channel = true;
  std::optional<ChildProcess> child =
      ChildProcess::start(request.command, request.env, end.start_error, extras);
  if (!child) {
    end.kind = ListingEnd::Kind::CouldNotStart;
    return end;
  }
  const auto due = listing_deadline(request, started);
  std::string events;
  std::string out;  // what the lister printed besides its listing, which nothing reads
  std::string err;
  // The listing is read as it comes: its text is as long as the checks are many.
  ListingReader reader;
  const auto take = [&] {
    reader.feed(events);
    events.clear();
    out.clear();
  };
  const auto killed = [&](ListingEnd::Kind kind) {
    child->kill();
    end.exit = child->wait();
    end.kind = kind;
    end.stderr_text = std::move(err);
    return std::move(end);
  };
  // Until the lister ends, not until its pipes close: a child process it left could hold them.
  while (!child->ended()) {
    child->read_some(events, out, err, due ? std::optional(due->first) : std::nullopt,
                     interruption_fd());
    take();
    if (const int signal = interrupting_signal(); signal != 0) {
      end.signal = signal;
      return killed(ListingEnd::Kind::Interrupted);
    }
    const ChildProcess::Status status = child->status();
    if (status == ChildProcess::Status::Stopped) {
      end.signal = child->stop_signal();
      return killed(ListingEnd::Kind::Stopped);
    }
    if (due && Clock::now() >= due->first && status == ChildProcess::Status::Running) {
      return killed(due->second);
    }
  }
  child->drain(events, out, err, kDrain, take);
  take();
  // What the lister left in its group ends with it.
  child->kill();
  end.exit = child->wait();
  end.listing = reader.finish();
  end.stderr_text = std::move(err);
  end.kind = end.exit.exited_with(0) && end.listing.completed ? ListingEnd::Kind::Listed
                                                              : ListingEnd::Kind::Failed;
  return end;
}

SessionEnd ProcessLauncher::run(const SessionSettings& settings,
                                std::span<const std::string_view> names,
                                SessionListener& listener) {
  // Before a kill (a timeout, the run's deadline, a signal to velk-ci), the runner is asked what
  // its running checks printed so far and where each is stuck; the answer is worth a short wait,
  // not a long one.
  std::optional<HangChannel> channel = HangChannel::open();
  if (!channel) return run_session(settings, names, listener);
  SessionSettings asking = settings;
  asking.env.push_back(channel->environment_entry());
  asking.before_kill = [&channel] { return channel->ask(std::chrono::seconds(2)); };
  return run_session(asking, names, listener);
}

}  // namespace velk::ci
