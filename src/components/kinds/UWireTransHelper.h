#pragma once
// Turning a selected component into a picture of itself, and a selection into a pop-up
// panel or a repeater.
class TWirePageWorker;
class TWireComponent;
class TWirePopupPanel;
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

// Moves the active group's selection into a new pop-up panel on the page: the panel
// stands at the selection's top-left corner, its content area covers the selection's
// place and holds the components (with new identifiers) where they stood relative to each
// other. One undo step; the panel, or none when nothing is selected. The caller checks
// that every selected component may become part of a pop-up.
TWirePopupPanel* TransToPopupPanel(TWirePageWorker* AWorker);
