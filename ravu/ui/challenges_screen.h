#pragma once
// "DÉFIS TACTIQUES": the eleven milestones of the active team with their progress.
namespace velkora {

class Main;

class ChallengesScreen {
public:
    // A phone modal whose way back leads home; a caller may set another "back_action".
    static void show(Main& game);
};

} // namespace velkora
