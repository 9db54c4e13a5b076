#pragma once
// What path following and the forward run ask of the results stored outside
// the vehicles: the run's collision list and the main frame's display time,
// which a results-kept run steps through. The application installs its
// answers at start-up; without them no collision is stored and there is no
// main frame.
class RunResultsLink {
public:
    virtual ~RunResultsLink() = default;
    // The time of the run's first stored collision [s]; false while none is stored.
    virtual bool FirstCollisionTime(double& time) const
    {
        (void)time;
        return false;
    }
    virtual bool HasMainFrame() const { return false; }
    // The time the main frame's time edit shows [s].
    virtual double DisplayTime() const { return 0.0; }
    // The latest time of all stored results [s].
    virtual double LastResultTime() const { return 0.0; }
    // The time slider and edit to t, limited to the stored results.
    virtual void SetTimeSlider(double t) { (void)t; }
    // Every vehicle to the time the frame shows.
    virtual void GotoTime() {}
};

RunResultsLink& RunResults();
// Installs a link (not owned); null restores the one without results. Returns
// the previous one (null for that default).
RunResultsLink* SetRunResultsLink(RunResultsLink* link);
