#pragma once
// How long a wait for something that must come may take: generous, since a
// loaded machine running sanitised builds can stall a thread for seconds;
// it only matters when the event never comes.
constexpr int kEventWaitMs = 30000;
