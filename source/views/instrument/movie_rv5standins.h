#pragma once
// Plain stand-ins for the device view's three movies ("movie_interface", "movie_loading",
// "movie_waitbits"), registered only where the painted movies are not: the view then loads,
// answers and shows its texts even without them. The main-screen stand-in lists the summary
// fields it was sent and raises the movie's start-up events when it is played.
// Registers each stand-in whose name no movie has taken.
void EnsureDeviceMovies();
