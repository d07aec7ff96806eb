#pragma once
// Turning a selected component into a picture of itself, and a selection into a repeater.
class TWirePageWorker;
class TWireComponent;
class TWireRepeater;

// Replaces the component by a picture of it at scale 1 under its own identifier and z-order
// place: one image that keeps the component's single page link, or else a group of the
// image and one hot spot per link area. Interactions elsewhere that set the component's
// text or colours lose those commands. A group is converted only after the user agrees,
// since its children's links and interactions are lost. One undo step; the replacement,
// or none when the user declined.
TWireComponent* TransToImage(TWirePageWorker* AWorker, TWireComponent* ACom);

// Makes a repeater of the active group's selection: a single plain group is the seed as it
// is, several components are grouped into one first. The repeater takes the selection's
// place and becomes the selection; one undo step. None when nothing is selected.
TWireRepeater* TransToRepeater(TWirePageWorker* AWorker);
