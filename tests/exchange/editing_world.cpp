// The editing tests' database and workstations serve the exchange forms'
// tests too (the fault distance and the mail import edit outages exactly like
// the entry form); the fixture is compiled into this program as well.
#include "editing/editing_fixture.cpp"  // NOLINT(bugprone-suspicious-include)
